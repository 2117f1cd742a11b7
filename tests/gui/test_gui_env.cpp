// Tests of the host's default environment: texts, message handler, supplier, clipboard, and the
// conversions between resource names and paths, which never let a name leave its base directory.
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "gui/util/gui_util_env.h"
#include "harness.h"
#include "util/fs/util_filesystem.h"

namespace {

// Copies the characters out, so the result stays good after a temporary Str is gone, and the test
// macros can compare and print it.
std::string StdOf(const kvx_CUtilStr& Str) { return std::string(Str.GetView()); }

// Gives the expected value for relative and unset directories at run time, so the tests hold
// wherever the program is started. When getcwd fails, as it does for a path that does not fit the
// buffer, the result is empty.
std::string Cwd() {
    char Buf[4096];
    return getcwd(Buf, sizeof Buf) ? std::string(Buf) : std::string();
}

// Number of CCountedData objects alive now. It is not reset between tests, so a test compares it
// with the value it read at its own start.
int g_LiveData = 0;

class CCountedData : public kvx_CGuiInterfDataStr {
public:
    explicit CCountedData(const char* pStr) : kvx_CGuiInterfDataStr(pStr) { ++g_LiveData; }
    // Also runs when the object is released through a pointer to its base, which is how the count
    // shows that the clipboard let go of it.
    ~CCountedData() override { --g_LiveData; }
};

// Copies the array into a vector, so that a test can compare the whole content and order in one
// check.
std::vector<std::string> StrsOf(const kvx_CUtilArray<kvx_CUtilStr>& Array) {
    std::vector<std::string> Strs;
    for (int Idx = 0; Idx < Array.GetCnt(); ++Idx)
        Strs.push_back(StdOf(Array[Idx]));
    return Strs;
}

// "<id> | <location> | <param 1> | ..." for each message.
std::vector<std::string> Described(const kvx_CUtilMsgHandlerRecord& Msgs) {
    std::vector<std::string> Result;
    for (const kvx_SUtilMsgEntry& Entry : Msgs.GetEntries()) {
        std::string Text = StdOf(Entry.m_Msg.GetId());
        // Info 0 is the location and the parameters follow it. An empty location still gets its
        // separator, so a report without one reads "id |  | param".
        for (int Idx = 0; Idx < Entry.m_Msg.GetInfoCnt(); ++Idx)
            Text += " | " + StdOf(Entry.m_Msg.GetInfo(Idx));
        Result.push_back(Text);
    }
    return Result;
}

// Supplies nothing for any request. The supplier test needs only an object whose references can be
// counted.
class CNullSuppl : public kvx_CCompSuppl {
public:
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler*, const kvx_CUtilStr&, const kvx_CUtilStr&,
                                        const kvx_CUtilStr&) override {
        return nullptr;
    }
};

// An environment whose two base directories are fixed places below /srv.
class GuiEnvPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is set before the directories, so a report made while setting them would be
        // in it too, and the tests that expect a count of 0 would notice.
        m_Env.SetMsgHandler(&m_Msgs);
        m_Env.SetResDir("/srv/game/res");
        // Ends in a slash while the other directory does not, so both spellings are covered. The
        // tests expect "/srv/game/bin" without the slash.
        m_Env.SetBinDir("/srv/game/bin/");
    }

    // Declared before m_Env, which is given its address. Members are destroyed in reverse order,
    // so the record outlives the environment that points to it.
    kvx_CUtilMsgHandlerRecord m_Msgs;
    kvx_CGuiUtilEnv m_Env;
};

}  // namespace

TEST(GuiEnv, EveryKeyHasAnEnglishText) {
    struct SCase {
        const char* m_pKey;
        const char* m_pText;
    };
    const SCase Cases[] = {
        {"tab_prop", "Properties"},
        {"tab_snk", "Text"},
        {"label_unknown_ilk", "This chunk is of no known kind; edit it on the text page."},
        {"dlg_res_title", "Choose a resource file"},
        {"dlg_res_desc_templ", "[desc] ([pat])"},
        {"dlg_newname_title", "New entry"},
        {"dlg_newname_text", "Text of the new entry:"},
        {"dlg_edit_title", "Edit entry"},
        {"dlg_edit_text", "Text of the entry:"},
        {"menu_edit", "Edit"},
        {"menu_cut", "Cut"},
        {"menu_copy", "Copy"},
        {"menu_paste", "Paste"},
        {"menu_paste_after", "Paste after"},
        {"menu_delete", "Delete"},
        {"menu_clip_clear", "Clear clipboard"},
        {"menu_new", "New"},
        {"menu_new_after", "New after"},
    };
    kvx_CGuiUtilEnv Env;
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pKey);
        // An assertion, so the test ends at the first key that has no text at all; a merely
        // different text lets the loop go on to the other keys.
        ASSERT_NE(kvx_GuiUtilDefaultText(Case.m_pKey), nullptr);
        EXPECT_STREQ(kvx_GuiUtilDefaultText(Case.m_pKey), Case.m_pText);
        // The same text must come through the environment, where the empty table name stands for
        // the editor's own table.
        EXPECT_EQ(StdOf(Env.EnvGetText("", Case.m_pKey)), Case.m_pText);
    }
}

TEST(GuiEnv, UnknownKeysShowAsThemselves) {
    kvx_CGuiUtilEnv Env;
    // The plain lookup answers null for an unknown key. The environment turns that into the key
    // itself, so a missing text shows up as its key in the window.
    EXPECT_EQ(kvx_GuiUtilDefaultText("no_such_key"), nullptr);
    EXPECT_EQ(kvx_GuiUtilDefaultText(""), nullptr);
    EXPECT_EQ(StdOf(Env.EnvGetText("", "no_such_key")), "no_such_key");
    // Keys are case-sensitive: "tab_prop" has a text, but this spelling is unknown and comes back
    // unchanged.
    EXPECT_EQ(StdOf(Env.EnvGetText("", "TAB_PROP")), "TAB_PROP");
    // The default environment has only the editor's own table.
    EXPECT_EQ(StdOf(Env.EnvGetText("other_table", "tab_prop")), "tab_prop");
}

TEST(GuiEnv, MessageHandlerIsTheGivenOneOrStandardError) {
    kvx_CGuiUtilEnv Env;
    // Kept for the last check: taking the given handler away must bring back this same object, not
    // a new one.
    kvx_CUtilMsgHandler* pDefault = Env.EnvGetMsgHandler();
    ASSERT_NE(pDefault, nullptr);
    EXPECT_NE(dynamic_cast<kvx_CUtilMsgHandlerPrint*>(pDefault), nullptr);
    kvx_CUtilMsgHandlerRecord Msgs;
    Env.SetMsgHandler(&Msgs);
    EXPECT_EQ(Env.EnvGetMsgHandler(), &Msgs);
    Env.SetMsgHandler(nullptr);
    EXPECT_EQ(Env.EnvGetMsgHandler(), pDefault);
}

TEST(GuiEnv, SupplierIsHeldByReference) {
    kvx_CGuiUtilEnv Env;
    EXPECT_EQ(Env.EnvGetSuppl(), nullptr);
    // The count goes from 1 for this pointer to 2 once the environment holds the supplier too, and
    // back to 1 when it is replaced by null. EnvGetSuppl in between leaves no reference behind.
    kvx_CUtilPtr<kvx_CCompSuppl> pSuppl = new CNullSuppl;
    Env.SetSuppl(pSuppl);
    EXPECT_EQ(Env.EnvGetSuppl(), pSuppl.Get());
    EXPECT_EQ(pSuppl->RefGetCnt(), 2);
    Env.SetSuppl(nullptr);
    EXPECT_EQ(pSuppl->RefGetCnt(), 1);
}

// Checks that the clipboard keeps its strings in order, owns them, and hands them out afresh.
TEST(GuiEnv, ClipboardOwnsItsStrings) {
    int LiveBefore = g_LiveData;
    {
        // Lives in an inner block, so that its destructor has run before the last check of the
        // count.
        kvx_CGuiUtilEnv Env;
        kvx_CUtilArray<kvx_CUtilStr> Strs;
        Env.EnvClipGetStrArray(Strs);
        EXPECT_TRUE(Strs.IsEmpty());
        // The caller keeps no reference, as the list editor does.
        Env.EnvClipAdd(new CCountedData("one"));
        Env.EnvClipAdd(new CCountedData(""));
        // Null adds no entry, whereas the empty string before it is an entry of its own. Four
        // calls therefore leave three strings.
        Env.EnvClipAdd(nullptr);
        Env.EnvClipAdd(new CCountedData("three"));
        EXPECT_EQ(g_LiveData, LiveBefore + 3);
        // Reading must replace what the array held; if it appended, "stale" would stand first in
        // the next comparison.
        Strs.InsertBack("stale");
        Env.EnvClipGetStrArray(Strs);
        EXPECT_EQ(StrsOf(Strs), (std::vector<std::string>{"one", "", "three"}));
        Env.EnvClipGetStrArray(Strs);
        EXPECT_EQ(Strs.GetCnt(), 3) << "reading does not empty the clipboard";
        Env.EnvClipClear();
        EXPECT_EQ(g_LiveData, LiveBefore);
        Env.EnvClipGetStrArray(Strs);
        EXPECT_TRUE(Strs.IsEmpty());
        // Not cleared on purpose, so that only the environment's destructor can release it.
        Env.EnvClipAdd(new CCountedData("left behind"));
    }
    EXPECT_EQ(g_LiveData, LiveBefore) << "the environment releases its clipboard";
}

TEST(GuiEnv, BaseDirectoriesAreMadeComplete) {
    kvx_CGuiUtilEnv Env;
    EXPECT_EQ(StdOf(Env.GetResDir()), Cwd());
    EXPECT_EQ(StdOf(Env.GetBinDir()), Cwd());
    Env.SetResDir("data/res");
    EXPECT_EQ(StdOf(Env.GetResDir()), Cwd() + "/data/res");
    // The doubled slash and "." drop out, "bin/.." cancels itself and the final slash goes, which
    // leaves /opt/x/lib.
    Env.SetBinDir("/opt//x/./bin/../lib/");
    EXPECT_EQ(StdOf(Env.GetBinDir()), "/opt/x/lib");
    // An empty directory means the current one again; it does not keep the /opt/x/lib set before.
    Env.SetBinDir("");
    EXPECT_EQ(StdOf(Env.GetBinDir()), Cwd());
}

// Checks names turned into paths, each against its own base directory.
TEST_F(GuiEnvPaths, NamesInsideTheBaseBecomePaths) {
    struct SCase {
        const char* m_pName;
        const char* m_pResPath;
        const char* m_pBinPath;
    };
    // A ".." is allowed as long as the result stays inside: "tex/../b.png" goes down one level and
    // up again. The empty name stands for the base directory itself and is not reported.
    const SCase Cases[] = {
        {"tex/a.png", "/srv/game/res/tex/a.png", "/srv/game/bin/tex/a.png"},
        {"a.png", "/srv/game/res/a.png", "/srv/game/bin/a.png"},
        {"", "/srv/game/res", "/srv/game/bin"},
        {"tex//./a.png", "/srv/game/res/tex/a.png", "/srv/game/bin/tex/a.png"},
        {"tex/../b.png", "/srv/game/res/b.png", "/srv/game/bin/b.png"},
        {"dir/", "/srv/game/res/dir", "/srv/game/bin/dir"},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        EXPECT_EQ(StdOf(m_Env.EnvResPathOfName(Case.m_pName)), Case.m_pResPath);
        EXPECT_EQ(StdOf(m_Env.EnvBinPathOfName(Case.m_pName)), Case.m_pBinPath);
    }
    EXPECT_EQ(m_Msgs.GetCnt(), 0);
}

// Checks that a name from a document cannot reach beyond its base: it gives the base directory,
// with a report naming the name and the directory.
TEST_F(GuiEnvPaths, NamesLeavingTheBaseGiveTheBaseDirectory) {
    // The check looks at where a name ends up. "tex/../../bin/x" starts inside but resolves to
    // /srv/game/bin/x, which is outside the resource directory although it lies in the other base;
    // "a/../../.." ends at /srv.
    const char* Names[] = {"../secret.png", "tex/../../bin/x", "/etc/passwd", "..", "/", "a/../../.."};
    for (const char* pName : Names) {
        SCOPED_TRACE(pName);
        // The record is shared by all rounds, and the comparison below expects exactly one
        // message.
        m_Msgs.Clear();
        EXPECT_EQ(StdOf(m_Env.EnvResPathOfName(pName)), "/srv/game/res");
        // The location is empty because a name is passed without one. The name is reported as it
        // was written, not in its resolved form.
        EXPECT_EQ(Described(m_Msgs),
                  std::vector<std::string>{std::string("gui/util/env.name_outside_base |  | ") + pName +
                                           " | /srv/game/res"});
    }
}

TEST_F(GuiEnvPaths, PathsBelowTheBaseGetTheirNames) {
    struct SCase {
        const char* m_pPath;
        const char* m_pResName;
    };
    // Paths are simplified before the base is taken off, so "/srv/game/bin/../res/c.png" counts as
    // inside although its spelling starts in the other directory.
    const SCase Cases[] = {
        {"/srv/game/res/tex/a.png", "tex/a.png"},
        {"/srv/game/res/a.png", "a.png"},
        {"/srv/game/res//tex/./b.png", "tex/b.png"},
        {"/srv/game/bin/../res/c.png", "c.png"},
        {"/srv/game/res/deep/er/still/d.png", "deep/er/still/d.png"},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pPath);
        EXPECT_EQ(StdOf(m_Env.EnvResNameOfPath(&m_Msgs, "desc.kvx:5", Case.m_pPath)), Case.m_pResName);
    }
    EXPECT_EQ(StdOf(m_Env.EnvBinNameOfPath(&m_Msgs, "desc.kvx:5", "/srv/game/bin/tool.so")), "tool.so");
    EXPECT_EQ(m_Msgs.GetCnt(), 0);
}

// Checks that a path outside the base has no name and is reported, at the asking place, with the
// path and the directory; the sibling that merely shares the base's spelling is outside too.
TEST_F(GuiEnvPaths, PathsOutsideTheBaseHaveNoName) {
    // "/srv/game/res/sub/../../x.png" begins with the base as spelled but resolves to
    // /srv/game/x.png, so comparing the raw text would wrongly accept it.
    const char* Paths[] = {
        "/srv/game/resx/a.png", "/srv/game/a.png", "/srv/game/res/../bin/a.png", "/etc/passwd", "/",
        "/srv/game/res/sub/../../x.png",
    };
    for (const char* pPath : Paths) {
        SCOPED_TRACE(pPath);
        m_Msgs.Clear();
        EXPECT_EQ(StdOf(m_Env.EnvResNameOfPath(&m_Msgs, "desc.kvx:5", pPath)), "");
        // Must stop the test on failure, since the next lines read entry 0.
        ASSERT_EQ(m_Msgs.GetCnt(), 1);
        EXPECT_EQ(StdOf(m_Msgs.GetEntries()[0].m_Msg.GetId()), "gui/util/env.path_outside_base");
        EXPECT_EQ(StdOf(m_Msgs.GetEntries()[0].m_Msg.GetLocation()), "desc.kvx:5");
        std::string Text = StdOf(m_Msgs.GetEntries()[0].m_Msg.GetFormatted());
        EXPECT_NE(Text.find(pPath), std::string::npos) << Text;
        EXPECT_NE(Text.find("/srv/game/res"), std::string::npos) << Text;
    }
    m_Msgs.Clear();
    // Each base is checked on its own: a path that has a resource name is still outside the binary
    // directory.
    EXPECT_EQ(StdOf(m_Env.EnvBinNameOfPath(&m_Msgs, "d:1", "/srv/game/res/a.png")), "");
    EXPECT_EQ(Described(m_Msgs), std::vector<std::string>{
                                     "gui/util/env.path_outside_base | d:1 | /srv/game/res/a.png | "
                                     "/srv/game/bin"});
}

TEST_F(GuiEnvPaths, TheBaseDirectoryItselfHasNoName) {
    // Has a message id of its own, apart from the one for paths outside. The way back is not
    // symmetric: the empty name gives this directory silently, but the directory gives an empty
    // name with a report.
    EXPECT_EQ(StdOf(m_Env.EnvResNameOfPath(&m_Msgs, "d:2", "/srv/game/res/")), "");
    EXPECT_EQ(Described(m_Msgs), std::vector<std::string>{"gui/util/env.path_is_base | d:2 | /srv/game/res/"});
}

// Checks that without a handler of its own the caller's report goes to the environment's.
TEST_F(GuiEnvPaths, NullHandlerReportsToTheEnvironment) {
    // The record receives the report only because SetUp made it the environment's handler.
    EXPECT_EQ(StdOf(m_Env.EnvResNameOfPath(nullptr, "d:3", "/elsewhere/a.png")), "");
    EXPECT_EQ(m_Msgs.CountId("gui/util/env.path_outside_base"), 1);
}

TEST_F(GuiEnvPaths, NameToPathToNameIsTheSameName) {
    // Holds for names already in simplest form. "tex//./a.png" would come back as "tex/a.png". The
    // last name checks that a space and a non-ASCII letter pass through unchanged.
    for (const char* pName : {"a.png", "tex/a.png", "x/y/z.tga", "with space/é.png"}) {
        SCOPED_TRACE(pName);
        EXPECT_EQ(StdOf(m_Env.EnvResNameOfPath(&m_Msgs, "", m_Env.EnvResPathOfName(pName))), pName);
        EXPECT_EQ(StdOf(m_Env.EnvBinNameOfPath(&m_Msgs, "", m_Env.EnvBinPathOfName(pName))), pName);
    }
    EXPECT_EQ(m_Msgs.GetCnt(), 0);
}
