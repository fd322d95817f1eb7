// From the start of the application object to the main window shown and painted, with the
// simulated adapter: opening the adapter, building the window and its twelve pages (the PLL
// page's start-up read included), and the first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <sys/resource.h>

#include "app/LibraryDeviceLink.h"
#include "app/MERAKOAppApp.h"
#include "app/WaitingDeviceLink.h"
#include "app/qt/MainWindowPort.h"
#include "views/qt/HexEdit.h"

#include <QAbstractButton>
#include <QTabBar>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "pages/SDRAMForm.h"
#include "ui/qt/QtDialog.h"

static void BM_StartupToMainWindowShown(benchmark::State& state)
{
    app::CLibraryDeviceLink library;
    app::CWaitingDeviceLink link(library);
    for (auto _ : state) {
        app::CMERAKOAppApp program(link);
        program.onMainWindow = [](app::CMERAKOAppDlg& dialog) {
            // Closes the window once the event loop has shown and painted it.
            QTimer::singleShot(0, &dialog.Port(), [&dialog] {
                ui::qt::Widget(dialog)->repaint();
                ui::qt::Widget(dialog)->close();
            });
        };
        program.InitInstance();
    }
}
BENCHMARK(BM_StartupToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

// The panel's peak resident memory with a 1 MiB dump on the Memory page's view.
static void BM_PeakMemoryAfter1MiBDump(benchmark::State& state)
{
    app::CLibraryDeviceLink library;
    app::CMERAKOAppApp program(library);
    std::vector<uint8_t> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
            QTimer::singleShot(0, &dialog.Port(), [&] {
                dialog.Port().TabBar()->setCurrentIndex(1);
                for (views::CHEXEdit* view :
                     ui::qt::Widget(*dialog.Page(1))->findChildren<views::CHEXEdit*>())
                    view->ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
                ui::qt::Widget(dialog)->repaint();
                ui::qt::Widget(dialog)->close();
            });
        };
        program.InitInstance();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryAfter1MiBDump)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory now, in MiB.
static double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// How far a dump of all 32 MiB of the simulated adapter's memory, read with the Memory page's
// "Read mem (Dump)" as the operator does it, lifts the panel's peak memory above what it held
// before: the page's block for the read and the view's copy, painted once.
static void BM_PeakMemoryAdded32MiBDump(benchmark::State& state)
{
    app::CLibraryDeviceLink library;
    app::CMERAKOAppApp program(library);
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        program.onMainWindow = [&](app::CMERAKOAppDlg& dialog) {
            QTimer::singleShot(0, &dialog.Port(), [&] {
                dialog.Port().TabBar()->setCurrentIndex(1);
                pages::CPageForm* page = dialog.Page(1);
                page->Window().SetText(pages::CSDRAMForm::kIdSize, u"33554432");
                ui::qt::Widget(dialog)->repaint();
                before = ResidentMiB();
                ui::qt::Item<QAbstractButton>(*page, pages::CSDRAMForm::kIdReadMem)->click();
                ui::qt::Widget(dialog)->repaint();
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                after = static_cast<double>(usage.ru_maxrss) / 1024.0;
                ui::qt::Widget(dialog)->close();
            });
        };
        program.InitInstance();
    }
    state.counters["peak_added_mib"] = after - before;
}
BENCHMARK(BM_PeakMemoryAdded32MiBDump)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
