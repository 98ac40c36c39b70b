package com.qel.gravok;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;

/**
 * The JVM loads libgravok, a native game loop runs beside it, and this checks both directions of
 * the bridge: the game's host calls arrive with the exact names, signatures and values, and the
 * entry points called from several Java threads at once change the game only on its own thread,
 * once each.
 */
public final class BridgeTest {
    private static final int THREADS = 4;
    private static final String FIRE = "\uD83D\uDD25";
    private static final String GATLING = "\u52A0\u7279\u6797";

    public static void main(String[] args) throws Exception {
        NativeTestLoop.load();
        // A paid pack and a login award that arrive before the game's engine runs are kept.
        GameActivity.addCrystal(2, true);
        GameActivity.awardCrystal(5, false);
        NativeTestLoop.start(args[0]);
        Check.isTrue("the activity class is bound at load time", NativeTestLoop.hostHasActivityClass());
        earlyResultsAreAppliedOnceTheGameRuns();
        crashCaptureLeavesTheVmItsSignals(args[0]);

        hostCallsArriveExactly();
        entryPointsWaitForTheMainThread();
        entryPointsWhileTheLoopRuns();
        weekendAwardRaisesAPack();

        NativeTestLoop.stop();
        Check.finish();
    }

    private static void earlyResultsAreAppliedOnceTheGameRuns() {
        NativeTestLoop.hold(true);
        NativeTestLoop.stepFrames(2);
        int[] state = NativeTestLoop.readState();
        Check.equal("a pack paid before the engine ran is credited", 2000 + 120000, state[NativeTestLoop.COIN]);
        Check.equal("the early login award", 5, state[NativeTestLoop.LOGIN_AWARD]);
        Check.equal("the early store result applied", 1, state[NativeTestLoop.APPLIED_STORE_RESULTS]);
    }

    private static int s_nNullCalls;

    private static int lengthOf(String text) {
        return text.length();
    }

    /**
     * Capture went in when the library loaded and writes into the writable folder since the game
     * launched; the VM still takes the faults it makes on purpose: null checks in compiled code
     * trap with SIGSEGV, and each one must become a NullPointerException here, not a dump.
     */
    private static void crashCaptureLeavesTheVmItsSignals(String writableDir) throws Exception {
        String folder = NativeTestLoop.crashDumpDirectory();
        Check.isTrue("crash capture writes into the writable folder, not " + folder,
            java.nio.file.Paths.get(folder).equals(java.nio.file.Paths.get(writableDir)));
        String nothing = null;
        for (int i = 0; i < 200_000; i++) {
            try {
                s_nNullCalls += lengthOf(i % 2 == 0 ? nothing : "x");
            } catch (NullPointerException expected) {
                s_nNullCalls--;
            }
        }
        Check.equal("every null call was caught", 0, s_nNullCalls);
        try (java.util.stream.Stream<java.nio.file.Path> files = java.nio.file.Files.list(java.nio.file.Paths.get(writableDir))) {
            Check.equal("no dump was written for the VM's own faults", 0L,
                files.filter(p -> p.toString().endsWith(".dmp")).count());
        }
    }

    private static void hostCallsArriveExactly() {
        List<String> expected = List.of(
            "showLoadProgress 0", "showLoadProgress 8", "payment 3", "payment 11", "checkBuyCache 1",
            "checkBuyCache 0", "flurryLogEvent WinStage|Win|12",
            "flurryLogEvent Group-Skills|123|" + GATLING + "+None+" + FIRE + "+",
            "flurryLogEvent JewelBuy|Jewel|bad\uFFFDbyte", "flurryLogEvent Weapon||2", "rate", "share", "awardClaimed", "sendDumpFiles");
        // share throws: the calls after it must still arrive, so the exception was cleared.
        GameActivity.throwOnShare(true);
        for (int round = 1; round <= 2; round++) {
            GameActivity.takeCalls();  // what loading the profile reported
            GameActivity.takeCallers();
            NativeTestLoop.callOperations();
            Check.equal("host calls, round " + round, expected, GameActivity.takeCalls());
            List<Thread> callers = GameActivity.takeCallers();
            Check.isTrue("host calls come from the game's thread, round " + round,
                !callers.isEmpty() && !callers.contains(Thread.currentThread())
                    && callers.stream().distinct().count() == 1);
        }
        GameActivity.throwOnShare(false);
    }

    private static void inParallel(ThreadBody body) throws Exception {
        CyclicBarrier barrier = new CyclicBarrier(THREADS);
        List<Thread> threads = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            final int index = t;
            Thread thread = new Thread(() -> {
                try {
                    barrier.await();
                    body.run(index);
                } catch (Exception e) {
                    throw new RuntimeException(e);
                }
            });
            threads.add(thread);
            thread.start();
        }
        for (Thread thread : threads) thread.join();
    }

    private interface ThreadBody {
        void run(int index) throws Exception;
    }

    private static void entryPointsWaitForTheMainThread() throws Exception {
        NativeTestLoop.hold(true);
        int[] before = NativeTestLoop.readState();
        inParallel(t -> {
            GameActivity.addFreeCoin(10 * (t + 1));
            GameActivity.awardCrystal(t + 1, false);
            GameActivity.addCrystal(t, true);  // packs 0-2 coins, 3 crystals
            switch (t) {
                case 0:
                    GameActivity.addCrystal(1, false);  // a failed pack credits nothing
                    GameActivity.addCrystal(7, true);   // no such product
                    GameActivity.addFreeCoin(-50);
                    break;
                case 1:
                    GameActivity.addCrystal(13, true);  // the offered rocket launcher
                    break;
                default:
                    GameActivity.nativeOnWindowFocusChanged(false);
                    GameActivity.nativeOnWindowFocusChanged(true);
            }
        });
        int[] held = NativeTestLoop.readState();
        Check.equal("coins before the main thread runs", before[NativeTestLoop.COIN], held[NativeTestLoop.COIN]);
        Check.equal("crystals before the main thread runs", before[NativeTestLoop.CRYSTAL], held[NativeTestLoop.CRYSTAL]);
        Check.equal("login award before the main thread runs", before[NativeTestLoop.LOGIN_AWARD],
            held[NativeTestLoop.LOGIN_AWARD]);
        Check.equal("store results before the main thread runs", 0, held[NativeTestLoop.PENDING_STORE_RESULTS]);

        NativeTestLoop.stepFrames(1);
        int[] first = NativeTestLoop.readState();
        Check.equal("one store result applied in the first frame", 1,
            first[NativeTestLoop.APPLIED_STORE_RESULTS] - before[NativeTestLoop.APPLIED_STORE_RESULTS]);
        Check.equal("the other store results wait", 4, first[NativeTestLoop.PENDING_STORE_RESULTS]);

        NativeTestLoop.stepFrames(8);
        int[] after = NativeTestLoop.readState();
        Check.equal("coins: free coins and the three coin packs, once each",
            before[NativeTestLoop.COIN] + 100 + 20000 + 50000 + 120000, after[NativeTestLoop.COIN]);
        Check.equal("crystals: the crystal pack, once", before[NativeTestLoop.CRYSTAL] + 20, after[NativeTestLoop.CRYSTAL]);
        Check.equal("every store result applied", 5,
            after[NativeTestLoop.APPLIED_STORE_RESULTS] - before[NativeTestLoop.APPLIED_STORE_RESULTS]);
        Check.equal("nothing left waiting", 0, after[NativeTestLoop.PENDING_STORE_RESULTS]);
        int day = after[NativeTestLoop.LOGIN_AWARD];
        Check.isTrue("login award is one of the days sent", day >= 1 && day <= THREADS);
        Check.equal("weekend flag", 0, after[NativeTestLoop.WEEKEND]);
        Check.equal("offer result reaches the menu's statics", 13, after[NativeTestLoop.LAST_ADDITIONAL_INDEX]);
        Check.equal("offer result success flag", 1, after[NativeTestLoop.LAST_ADDITIONAL_SUCCESS]);
    }

    private static void entryPointsWhileTheLoopRuns() throws Exception {
        final int coinsPerThread = 200;
        final int packsPerThread = 5;
        int[] before = NativeTestLoop.readState();
        NativeTestLoop.hold(false);
        inParallel(t -> {
            for (int i = 0; i < coinsPerThread; i++) {
                GameActivity.addFreeCoin(1);
                if (i % (coinsPerThread / packsPerThread) == 0) GameActivity.addCrystal(3, true);
            }
        });
        int expectedApplied = before[NativeTestLoop.APPLIED_STORE_RESULTS] + THREADS * packsPerThread;
        int[] after = NativeTestLoop.readState();
        for (int wait = 0; wait < 1000 && after[NativeTestLoop.APPLIED_STORE_RESULTS] < expectedApplied; wait++) {
            NativeTestLoop.stepFrames(5);
            after = NativeTestLoop.readState();
        }
        NativeTestLoop.hold(true);
        NativeTestLoop.stepFrames(3);
        after = NativeTestLoop.readState();
        Check.equal("running loop: every free coin once", before[NativeTestLoop.COIN] + THREADS * coinsPerThread,
            after[NativeTestLoop.COIN]);
        Check.equal("running loop: every crystal pack once",
            before[NativeTestLoop.CRYSTAL] + THREADS * packsPerThread * 20, after[NativeTestLoop.CRYSTAL]);
        Check.equal("running loop: results applied", expectedApplied, after[NativeTestLoop.APPLIED_STORE_RESULTS]);
    }

    private static void weekendAwardRaisesAPack() {
        int[] before = NativeTestLoop.readState();
        GameActivity.awardCrystal(7, true);
        GameActivity.addCrystal(1, true);
        NativeTestLoop.stepFrames(2);
        int[] after = NativeTestLoop.readState();
        Check.equal("login day 7", 7, after[NativeTestLoop.LOGIN_AWARD]);
        Check.equal("weekend flag set", 1, after[NativeTestLoop.WEEKEND]);
        Check.equal("weekend pack 1 pays 65000", before[NativeTestLoop.COIN] + 65000, after[NativeTestLoop.COIN]);
    }
}
