// The toolkit of a GUI benchmark: started without the usual application object, as a test does.
#pragma once

#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>

class kvx_CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Starts the toolkit; false, said on standard error, when it cannot (no display).
inline bool kvx_BenchStartToolkit(int argc, char** argv) {
    wxApp::SetInstance(new kvx_CBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start; is there a display (xvfb-run)?\n");
        return false;
    }
    wxTheApp->CallOnInit();
    return true;
}

// Ends what kvx_BenchStartToolkit started, after the benchmark's windows were destroyed.
inline void kvx_BenchStopToolkit() {
    wxTheApp->Yield(true);
    wxTheApp->OnExit();
    wxEntryCleanup();
}
