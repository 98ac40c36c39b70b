package com.qel.gravok;

import java.util.ArrayList;
import java.util.List;

/**
 * Stand-in for the app's activity class: the static methods the game calls, each recording the
 * call with its values, plus the native entry points the Java side calls back. Overloads with
 * other signatures record "WRONG" so a call that picks the wrong signature shows.
 */
public final class GameActivity {
    private static final List<String> s_calls = new ArrayList<>();
    private static final List<Thread> s_callers = new ArrayList<>();
    private static boolean s_throwOnShare;

    private GameActivity() {}

    private static synchronized void record(String call) {
        s_calls.add(call);
        s_callers.add(Thread.currentThread());
    }

    static synchronized List<String> takeCalls() {
        List<String> calls = new ArrayList<>(s_calls);
        s_calls.clear();
        return calls;
    }

    static synchronized List<Thread> takeCallers() {
        List<Thread> callers = new ArrayList<>(s_callers);
        s_callers.clear();
        return callers;
    }

    static synchronized void throwOnShare(boolean enabled) {
        s_throwOnShare = enabled;
    }

    public static void sendDumpFiles() { record("sendDumpFiles"); }
    public static void setAdViewVisiblity(int visible, int position) { record("setAdViewVisiblity " + visible + " " + position); }
    public static void flurryLogEvent(String event, String key, String value) {
        record("flurryLogEvent " + event + "|" + key + "|" + value);
    }
    public static void moreShowInterstitial(boolean show) { record("moreShowInterstitial"); }
    public static void moreShowCatalog(boolean show) { record("moreShowCatalog"); }
    public static void AdmobShowInterstitial(boolean show) { record("AdmobShowInterstitial"); }
    public static void freeCoin() { record("freeCoin"); }
    public static void rate() { record("rate"); }
    public static void share() {
        record("share");
        synchronized (GameActivity.class) {
            if (s_throwOnShare) throw new IllegalStateException("share sheet unavailable");
        }
    }
    public static void showLoadProgress(int visibility) { record("showLoadProgress " + visibility); }
    public static void showLoadProgress(boolean visible) { record("WRONG showLoadProgress(Z)"); }
    public static void payment(int productIndex) { record("payment " + productIndex); }
    public static void payment(long productIndex) { record("WRONG payment(J)"); }
    public static void checkBuyCache(int saved) { record("checkBuyCache " + saved); }
    public static void awardClaimed() { record("awardClaimed"); }

    public static native void nativeOnWindowFocusChanged(boolean hasFocus);
    public static native void addFreeCoin(int coins);
    public static native void awardCrystal(int day, boolean weekend);
    public static native void addCrystal(int productIndex, boolean success);
}
