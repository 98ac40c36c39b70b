package com.qel.gravok;

/** Test-only natives: a headless game loop on a native thread, held, stepped and read from Java. */
public final class NativeTestLoop {
    public static final int COIN = 0;
    public static final int CRYSTAL = 1;
    public static final int LOGIN_AWARD = 2;
    public static final int WEEKEND = 3;
    public static final int PENDING_STORE_RESULTS = 4;
    public static final int APPLIED_STORE_RESULTS = 5;
    public static final int LAST_ADDITIONAL_INDEX = 6;
    public static final int LAST_ADDITIONAL_SUCCESS = 7;
    public static final int FRAMES = 8;

    private NativeTestLoop() {}

    /** Loads the game library first, then the test natives that live beside it. */
    public static void load() {
        System.loadLibrary("gravok");
        System.loadLibrary("gravok_jni_testloop");
    }

    public static native void start(String writableDir);
    public static native void stop();
    /** While held the loop steps only when asked; otherwise it steps as fast as it can. */
    public static native void hold(boolean held);
    public static native void stepFrames(int frames);
    /** Makes every host call of the game, in a fixed order, on the loop thread. */
    public static native void callOperations();
    public static native boolean hostHasActivityClass();
    /** Where crash capture writes dumps now; empty when it is not installed or has no folder. */
    public static native String crashDumpDirectory();
    /** Ends the process at once, skipping exit-time destructors (the loop must be stopped). */
    public static native void exitNow(int code);
    public static native int[] readState();
}
