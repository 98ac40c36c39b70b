/*
 * Turns each host call into one line of text and answers a test's questions by matching the start
 * of those lines. The callStatic methods only format their arguments; record appends the line
 * under the mutex that the queries also take. The capture layer keeps what it is given without a
 * lock.
 */
#include "tests/support/game/FakeHost.h"

#include "core/JniUtil.h"

namespace gravok::test {

void FakeHost::callStaticVoid(const char* method, const char* signature) {
    record(method, signature, "");
}

void FakeHost::callStaticVoidInt(const char* method, const char* signature, int value) {
    record(method, signature, " " + std::to_string(value));
}

void FakeHost::callStaticVoidIntInt(const char* method, const char* signature, int first, int second) {
    record(method, signature, " " + std::to_string(first) + " " + std::to_string(second));
}

void FakeHost::callStaticVoidBool(const char* method, const char* signature, bool value) {
    record(method, signature, value ? " true" : " false");
}

void FakeHost::callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                                     const std::string& second, const std::string& third) {
    // An empty string still gets its blank, so it shows up as two blanks in a row or one at the
    // end.
    record(method, signature, " " + first + " " + second + " " + third);
}

void FakeHost::record(const char* method, const char* signature, const std::string& arguments) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::string(method) + " " + signature + arguments);
}

std::vector<std::string> FakeHost::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

size_t FakeHost::count(const std::string& method) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    // The added blank makes the whole name match: "pay" does not count "payment ...".
    for (const std::string& call : m_calls)
        if (call.compare(0, method.size() + 1, method + " ") == 0) ++n;
    return n;
}

std::vector<int> FakeHost::payments() const {
    const std::string prefix =
        std::string(JniUtil::PAYMENT_METHOD_NAME) + " " + JniUtil::PAYMENT_METHOD_SIGNATURE + " ";
    std::vector<int> indices;
    // Walks a copy, since calls() takes the mutex itself; holding it here as well would lock it
    // twice.
    for (const std::string& call : calls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            indices.push_back(std::stoi(call.substr(prefix.size())));
    return indices;
}

void FakeHost::clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// Needs no recorded payment and leaves the record as it is.
void FakeHost::answerPayment(int productIndex, bool success) {
    JniUtil::onAddCrystal(productIndex, success);
}

bool RecordingCaptureLayer::install(const std::string& directory, DumpCallback dumpCallback, void*) {
    ++installs;
    directories.push_back(directory);
    callback = dumpCallback;
    return true;
}

bool RecordingCaptureLayer::setDirectory(const std::string& directory) {
    // Adds to the same list as install, but leaves installs unchanged.
    directories.push_back(directory);
    return true;
}

} // namespace gravok::test
