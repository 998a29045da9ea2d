// The tests of one folder build into one program, compiled a few files at a time: each test
// class registers itself under its name instead of bringing its own main(), and CTest runs one
// class per process with "<program> <TestClass> [Qt Test arguments]". Qt Test's QTEST_MAIN,
// QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN all expand through QTEST_MAIN_WRAPPER, so
// redefining that one macro after <QTest> keeps the tests' sources plain Qt Test.
#pragma once

#include <QTest>

namespace TestCases {

using Run = int (*)(int argc, char *argv[]);

// Registers a test class's run under its name, from a static object in the test's file.
struct Registration
{
    Registration(const char *name, Run run);
};

// The name of the class this process runs, for tests that start their own program again.
const char *current();

// Ends the class's run as the program ends: work left on the blocking pools ends before the
// application object goes, and a process whose work hangs there ends without tearing down what
// that work may still touch. Returns `status`.
int finishWork(int status);

} // namespace TestCases

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    static int runTestCase##TestObject(int argc, char *argv[])                                               \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        int status = 0;                                                                                      \
        {                                                                                                    \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            status = QTest::qExec(&tc, argc, argv);                                                          \
        }                                                                                                    \
        return TestCases::finishWork(status);                                                                \
    }                                                                                                        \
    static const TestCases::Registration testCase##TestObject(#TestObject, &runTestCase##TestObject);
