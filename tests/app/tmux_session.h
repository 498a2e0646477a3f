#pragma once
// A terminal for the tests that use nimbaro as a person does in one: a tmux server of
// its own runs a command in a pane of a given size, keys are typed with send-keys and
// the screen is read back with capture-pane. Every wait polls the screen until what it
// waits for is there, with a time limit, instead of sleeping a fixed time.

#include <chrono>
#include <string>
#include <thread>

namespace app::testing_support {

// Whether tmux can be run at all; the tests skip without it.
bool tmux_present();

class TmuxSession {
  public:
    // `name` keeps the server apart from those of other tests and other runs.
    TmuxSession(const std::string& name, int columns, int rows, const std::string& command);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Whether the server and its pane came up.
    bool started() const { return started_; }
    // Keys as send-keys takes them: "3", "Enter", "1 6 9 Enter", "C-c".
    void keys(const std::string& keys);
    // The pane as it shows now; with its colour sequences when asked.
    std::string screen(bool with_colours = false);

    // Until the screen shows `text`.
    bool wait_for(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20));
    // Until the screen (with its colours) differs from `before` and then holds still
    // for `still`: what was typed has been answered and the program waits again.
    bool wait_for_change(const std::string& before,
                         std::chrono::milliseconds still = std::chrono::milliseconds(500),
                         std::chrono::seconds limit = std::chrono::seconds(20));
    // Until the screen (with its colours) holds still for `still`.
    bool wait_for_still(std::chrono::milliseconds still = std::chrono::milliseconds(500),
                        std::chrono::seconds limit = std::chrono::seconds(20));

    template <class Condition>
    static bool wait_until(Condition done, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(POLL);
        }
        return false;
    }

  private:
    static constexpr std::chrono::milliseconds POLL{50};
    int tmux(const std::string& args) const;

    std::string socket_;
    bool started_ = false;
};

}  // namespace app::testing_support
