// Loading a component module from a file: the operating system's dynamic loader, the export
// "Korvex_Module_Entrance", the compile-tag check, then the module's cover.
#pragma once

#include "comp/comp_obj.h"
#include "sys/sys_export.h"

class KVX_EXPORT kvx_CCompModuleLib {
public:
    kvx_CCompModuleLib() = default;
    // Unloads the module. Every object the module supplied must be released before.
    ~kvx_CCompModuleLib();
    kvx_CCompModuleLib(const kvx_CCompModuleLib&) = delete;
    kvx_CCompModuleLib& operator=(const kvx_CCompModuleLib&) = delete;

    // Loads the module at Path. Each failure is reported (with Path as the location) and leaves
    // nothing loaded: a missing or unloadable file ("comp/module.load_failed", with the loader's
    // reason), a file without the export ("comp/module.no_export"), a compile tag other than
    // ExpectedTag ("comp/module.wrong_tag", naming both; the cover is then not asked for), or no
    // cover ("comp/module.no_cover").
    bool Load(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path,
              const kvx_CUtilStr& ExpectedTag);
    void Unload();

    bool IsLoaded() const noexcept { return m_pCover != nullptr; }
    kvx_CCompModuleCover* GetCover() const noexcept { return m_pCover; }
    kvx_TCompModuleEntrance GetEntrance() const noexcept { return m_pEntrance; }
    const kvx_CUtilStr& GetPath() const noexcept { return m_Path; }

private:
    void* m_pHandle = nullptr;
    kvx_TCompModuleEntrance m_pEntrance = nullptr;
    kvx_CCompModuleCover* m_pCover = nullptr;
    kvx_CUtilStr m_Path;
};
