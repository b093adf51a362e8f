// quavolo: the melody editor.

#include "app/CSdiMultiApp.h"
#include "model/TheMelody.h"

int main(int argc, char** argv) {
    qv::CSdiMultiApp app(argc, argv, qv::theMelody);
    // Only kRun goes on to the event loop. kHandedOver exits with status 0 and kFailed with status
    // 1.
    switch (app.initInstance()) {
    case qv::CSdiMultiApp::Start::kHandedOver:
        return 0;
    case qv::CSdiMultiApp::Start::kFailed:
        return 1;
    case qv::CSdiMultiApp::Start::kRun:
        break;
    }
    return app.exec();
}
