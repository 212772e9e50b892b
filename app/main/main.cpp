/*
 * Runs the application; the process exit code is Run's result.
 */
#include "app/MainApp.h"

int main(int argc, char** argv) {
    CMainApp app(argc, argv);
    return app.Run();
}
