/*
 * Loads a module's shared library and keeps its cover once the module has proved to fit this
 * editor. Load opens the file, finds the one exported function, asks it for the compile tag and,
 * only when the tag matches, for the cover. The members are set after the last check, so a failed
 * Load reports its reason and leaves the object empty.
 */
#include "comp/comp_module_load.h"

#include <dlfcn.h>

#include <vector>

namespace {

void ReportLoad(kvx_CUtilMsgHandler* pMsgHandler, const char* pId, const char* pText,
                const kvx_CUtilStr& Path, std::initializer_list<kvx_CUtilStr> Params = {}) {
    kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, pId, pText, Path, Params);
}

// The tag the module was compiled with, asked for in two steps as the export expects: the length
// first, then the text into a buffer of that length.
kvx_CUtilStr QueryCompileTag(kvx_TCompModuleEntrance pEntrance) {
    int Len = 0;
    pEntrance(&Len, 0, nullptr, nullptr);
    // The module supplies this length, so it is bounded before it sizes the buffer: 0, -1 or 4097
    // all give an empty tag.
    if (Len <= 0 || Len > 4096)
        return {};
    // One zeroed char beyond Len ends the text even if the module writes no terminator: a length
    // of 5 gives 6 chars.
    std::vector<char> Buf(std::size_t(Len) + 1, '\0');
    pEntrance(nullptr, Len, Buf.data(), nullptr);
    return kvx_CUtilStr(Buf.data());
}

}  // namespace

kvx_CCompModuleLib::~kvx_CCompModuleLib() { Unload(); }

bool kvx_CCompModuleLib::Load(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path,
                              const kvx_CUtilStr& ExpectedTag) {
    // The old module goes first, so it is gone even when the new one fails to load.
    Unload();
    // RTLD_LOCAL keeps the module's own symbols out of the process's namespace: it offers only its
    // export, and two modules never see each other's internals.
    void* pHandle = dlopen(Path.GetStr(), RTLD_NOW | RTLD_LOCAL);
    if (!pHandle) {
        // dlerror clears its text when read, so it is called once and the pointer kept; it may be
        // null.
        const char* pWhy = dlerror();
        ReportLoad(
            pMsgHandler, "comp/module.load_failed",
            KVX_TRANSLATE("The module could not be loaded: [1]. The editor goes on without it."),
            Path, {pWhy ? kvx_CUtilStr(pWhy) : kvx_UtilTr("unknown reason")});
        return false;
    }
    auto pEntrance = reinterpret_cast<kvx_TCompModuleEntrance>(dlsym(pHandle, "Korvex_Module_Entrance"));
    if (!pEntrance) {
        ReportLoad(
            pMsgHandler, "comp/module.no_export",
            KVX_TRANSLATE(
                "The file is no Korvex module: it has no export \"Korvex_Module_Entrance\". The "
                "editor goes on without it."),
            Path);
        dlclose(pHandle);
        return false;
    }
    kvx_CUtilStr Tag = QueryCompileTag(pEntrance);
    if (Tag != ExpectedTag) {
        ReportLoad(
            pMsgHandler, "comp/module.wrong_tag",
            KVX_TRANSLATE(
                "The module was built for \"[1]\", this editor needs \"[2]\". The editor goes on "
                "without it."),
            Path, {Tag, ExpectedTag});
        dlclose(pHandle);
        return false;
    }
    kvx_CCompModuleCover* pCover = nullptr;
    pEntrance(nullptr, 0, nullptr, &pCover);
    if (!pCover) {
        ReportLoad(pMsgHandler, "comp/module.no_cover",
                   KVX_TRANSLATE("The module gave no cover. The editor goes on without it."), Path);
        dlclose(pHandle);
        return false;
    }
    m_pHandle = pHandle;
    m_pEntrance = pEntrance;
    m_pCover = pCover;
    m_Path = Path;
    return true;
}

// With nothing loaded this only resets the members. Otherwise the entrance and the cover came from
// the module, so copies of those pointers must not be used afterwards.
void kvx_CCompModuleLib::Unload() {
    if (m_pHandle)
        dlclose(m_pHandle);
    m_pHandle = nullptr;
    m_pEntrance = nullptr;
    m_pCover = nullptr;
    m_Path = kvx_CUtilStr();
}
