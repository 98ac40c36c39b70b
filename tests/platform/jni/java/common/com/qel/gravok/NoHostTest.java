package com.qel.gravok;

/**
 * Runs with no GameActivity on the class path: the library finds no activity class, every host
 * call is dropped without a trace and the game goes on stepping.
 */
public final class NoHostTest {
    public static void main(String[] args) throws Exception {
        NativeTestLoop.load();
        NativeTestLoop.start(args[0]);
        Check.isTrue("no activity class is bound", !NativeTestLoop.hostHasActivityClass());
        int[] before = NativeTestLoop.readState();
        NativeTestLoop.callOperations();
        NativeTestLoop.stepFrames(5);
        int[] after = NativeTestLoop.readState();
        Check.equal("coins untouched by dropped host calls", before[NativeTestLoop.COIN], after[NativeTestLoop.COIN]);
        Check.equal("the loop kept stepping", before[NativeTestLoop.FRAMES] + 5, after[NativeTestLoop.FRAMES]);
        NativeTestLoop.stop();
        Check.finish();
    }
}
