#pragma once

// The test classes of one folder share one executable; its first argument names the class to run
// (the file's name, "tst_SaveRecord"), so ctest still runs and reports each class on its own, in a
// process of its own. The rest of the arguments go to QTest as usual.

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

namespace TestMain {

using Entry = int (*)(int argc, char** argv);

// Registers a class under the name of the file that declares it; returns a dummy for the static.
bool Register(const char* file, Entry entry);

template <class TestObject, class App>
int Run(int argc, char** argv, const char* file)
{
    App app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject tc;
    QTest::setMainSourcePath(file);
    return QTest::qExec(&tc, argc, argv);
}

} // namespace TestMain

#define KELVRAY_TEST_CAT2_(a, b) a##b
#define KELVRAY_TEST_CAT_(a, b) KELVRAY_TEST_CAT2_(a, b)
#define KELVRAY_TEST_REGISTER_(entry) \
    namespace { \
    [[maybe_unused]] const bool KELVRAY_TEST_CAT_(kelvrayTestRegistered_, __COUNTER__) = \
        TestMain::Register(__FILE__, entry); \
    }

// A test with widgets (QApplication), as QTEST_MAIN.
#define KELVRAY_TEST_MAIN(TestObject) \
    KELVRAY_TEST_REGISTER_(([](int argc, char** argv) { \
        return TestMain::Run<TestObject, QApplication>(argc, argv, __FILE__); }))

// A test without a GUI (QCoreApplication), as QTEST_GUILESS_MAIN.
#define KELVRAY_TEST_GUILESS_MAIN(TestObject) \
    KELVRAY_TEST_REGISTER_(([](int argc, char** argv) { \
        return TestMain::Run<TestObject, QCoreApplication>(argc, argv, __FILE__); }))

// A test with a main of its own (one that also serves as a helper process of the test).
#define KELVRAY_TEST_CUSTOM_MAIN(function) KELVRAY_TEST_REGISTER_(&function)
