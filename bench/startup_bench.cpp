// From the start of the application object to the main window shown and painted, with the
// simulated adapter: opening the adapter, building the window and its twelve pages (the PLL
// page's start-up read included), and the first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <sys/resource.h>

#include "app/MERAKOAppApp.h"
#include "app/MERAKOAppDlg.h"
#include "device/DeviceLink.h"

static void BM_StartupToMainWindowShown(benchmark::State& state)
{
    device::CLibraryDeviceLink library;
    device::CWaitingDeviceLink link(library);
    for (auto _ : state) {
        app::CMERAKOAppApp program(link);
        program.onMainWindow = [](app::CMERAKOAppDlg& dialog) {
            // Closes the window once the event loop has shown and painted it.
            QTimer::singleShot(0, &dialog, [&dialog] {
                dialog.repaint();
                dialog.close();
            });
        };
        program.InitInstance();
    }
}
BENCHMARK(BM_StartupToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
