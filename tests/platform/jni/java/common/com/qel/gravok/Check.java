package com.qel.gravok;

import java.util.Objects;

/** The few assertions the JVM tests need, counted so each run ends with one summary line. */
final class Check {
    private static int s_passed;
    private static int s_failed;

    private Check() {}

    static void equal(String what, Object expected, Object actual) {
        if (Objects.equals(expected, actual)) {
            s_passed++;
        } else {
            s_failed++;
            System.out.println("FAILED " + what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    static void isTrue(String what, boolean condition) {
        equal(what, true, condition);
    }

    /** Prints the summary and ends the process with its verdict. */
    static void finish() {
        System.out.println(s_passed + " passed, " + s_failed + " failed");
        System.out.flush();
        NativeTestLoop.exitNow(s_failed == 0 ? 0 : 1);
    }
}
