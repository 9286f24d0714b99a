// The Android app's first-start copy of its asset pack (android/.../PackUnpacker.java), the
// part of the app that needs none of Android's classes, run in a JVM here.
#include <gtest/gtest.h>

#include "host/run_host.h"

TEST(PackUnpacker, CopiesOnFirstStartAndAfterAnUpdateOnlyAndRedoesACopyCutShort) {
    test::TempFolder dir;
    test::HostRun run = test::runProgram({GB_JAVA_EXE, "-cp", GB_PACK_CLASSPATH, "PackCheck", (dir / "work").string()}, "", dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "ok\n") << run.err;
}
