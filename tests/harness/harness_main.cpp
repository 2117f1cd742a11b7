// main() of every GUI test program: GoogleTest first, then the toolkit entered once, with its
// assertions turned into test failures.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "harness.h"

namespace {

bool (*g_pMainLoopExceptionHandler)() = nullptr;

class kvx_CTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    bool OnExceptionInMainLoop() override {
        return (g_pMainLoopExceptionHandler && g_pMainLoopExceptionHandler()) ||
               wxApp::OnExceptionInMainLoop();
    }
};

void kvx_TestAssertHandler(const wxString& File, int Line, const wxString& Func,
                           const wxString& Cond, const wxString& Msg) {
    ADD_FAILURE() << "toolkit assertion at " << File.utf8_str() << ":" << Line << " in "
                  << Func.utf8_str() << ": " << Cond.utf8_str() << " " << Msg.utf8_str();
}

}  // namespace

void kvx_TestSetMainLoopExceptionHandler(bool (*pHandler)()) {
    g_pMainLoopExceptionHandler = pHandler;
}

wxFrame* kvx_TestFrameCreate();
void kvx_TestFrameDestroy();
void kvx_TestModuleShutdown();

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display: CTest asks for the list before it starts any test.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new kvx_CTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start; is there a display (xvfb-run)?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(kvx_TestAssertHandler);
    kvx_TestFrameCreate();

    int Result = RUN_ALL_TESTS();

    kvx_TestFrameDestroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    // The module's objects are all released by now; its code may go.
    kvx_TestModuleShutdown();
    return Result;
}
