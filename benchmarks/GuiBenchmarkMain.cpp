// The entry of the benchmarks that draw widgets: an application on the display the environment
// names (offscreen, or an X server), then every benchmark registered in the program.

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
