/*
 * Sends the console's text to standard output, either at once through stdio or gathered in a block
 * and sent with write(2). The constructor chooses: block_ exists only if the order against
 * standard error cannot be seen, no other object is gathering and the forced-exit hook is
 * registered. With a block, length_ and written_ mark the unsent part, which both flush() and the
 * hook know how to send. Text written while held waits in pending_ until release().
 */
#include "app/run/console_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/run/stop_signals.h"

namespace app {

namespace {

// The forced-exit hook takes no argument and finds its object here.
std::atomic<ConsoleOutput*> gathering_output{nullptr};

// Standard output goes somewhere the order against standard error cannot be seen.
bool order_unseen() {
    if (::isatty(STDOUT_FILENO)) return false;
    struct stat out {};
    struct stat err {};
    if (::fstat(STDOUT_FILENO, &out) != 0) return false;
    if (::fstat(STDERR_FILENO, &err) != 0) return true;
    // Device and inode together identify a file. After 2>&1 both match, and the text must keep its
    // place among the messages.
    return out.st_dev != err.st_dev || out.st_ino != err.st_ino;
}

// Async-signal-safe; gives up on an error as stdio does.
void write_out(const char* bytes, size_t count, std::atomic<size_t>* progress) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
        // Counted after each partial write, so a forced exit in the middle of flush() goes on from
        // the first unsent byte.
        if (progress) progress->fetch_add(size_t(n), std::memory_order_release);
    }
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
    if (!order_unseen()) return;
    ConsoleOutput* none = nullptr;
    if (!gathering_output.compare_exchange_strong(none, this)) return;  // one at a time
    forced_exit_ = at_forced_exit(&ConsoleOutput::flush_at_forced_exit);
    if (forced_exit_ < 0) {
        gathering_output.store(nullptr);
        return;  // without the way out's flush, text is not gathered
    }
    // The hook may run before this line: length_ is still 0 then, so it does not touch block_.
    block_ = std::make_unique<char[]>(BLOCK_BYTES);
}

ConsoleOutput::~ConsoleOutput() {
    // Gathered text goes out first, and the hook is withdrawn before the block is freed. Held text
    // is not included, so release() must come before destruction.
    flush();
    if (!block_) return;
    forget_at_forced_exit(forced_exit_);
    gathering_output.store(nullptr);
}

void ConsoleOutput::write(std::string_view bytes) {
    if (held_) {
        pending_.append(bytes);
        return;
    }
    if (!bytes.empty()) mid_line_ = bytes.back() != '\n';
    if (!block_) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        return;
    }
    size_t length = length_.load(std::memory_order_relaxed);
    // With 16,000 bytes gathered and 500 to come, 16,500 exceeds the block's 16,384, so the
    // gathered text goes out first.
    if (length + bytes.size() > BLOCK_BYTES) {
        flush();
        length = 0;
    }
    // Text of a block or more is sent without a copy. Whatever was gathered has been flushed
    // above, so the order is kept.
    if (bytes.size() >= BLOCK_BYTES) {
        write_out(bytes.data(), bytes.size(), nullptr);
        return;
    }
    // Set only when the block is empty, so GATHER_LIMIT counts from the oldest byte in it.
    if (length == 0) first_gathered_ = std::chrono::steady_clock::now();
    std::memcpy(block_.get() + length, bytes.data(), bytes.size());
    length_.store(length + bytes.size(), std::memory_order_release);
}

void ConsoleOutput::flush() {
    if (!block_) {
        std::fflush(stdout);
        return;
    }
    const size_t length = length_.load(std::memory_order_relaxed);
    if (length == 0) return;
    std::fflush(stdout);  // anything the host printed through stdio came first
    write_out(block_.get(), length, &written_);
    // length_ must go first. If the hook runs between the two lines, it finds written_ above
    // length_ and sends nothing; the other way round it would send the whole block again.
    length_.store(0, std::memory_order_release);
    written_.store(0, std::memory_order_release);
}

void ConsoleOutput::flush_if_waited() {
    if (std::chrono::steady_clock::now() - first_gathered_ >= GATHER_LIMIT) flush();
}

void ConsoleOutput::release() {
    const bool was_held = held_;
    // Cleared before write(), which would otherwise put the text back into pending_.
    held_ = false;
    write(std::exchange(pending_, {}));
    if (was_held && mid_line_) write("\n");
    flush();
}

void ConsoleOutput::flush_at_forced_exit() {
    ConsoleOutput* output = gathering_output.load();
    if (!output) return;
    const size_t length = output->length_.load(std::memory_order_acquire);
    const size_t written = output->written_.load(std::memory_order_acquire);
    if (written < length) write_out(output->block_.get() + written, length - written, nullptr);
}

}  // namespace app
