#pragma once
// Long work off the window thread: the work runs on a worker thread while the
// window thread shows a window-modal progress dialog with a Cancel button
// (only when the work lasts longer than a moment) and keeps painting. The
// work touches no widget; it reports through TaskProgress and stops soon
// after the user cancels.
//
//   TaskResult r = runBackgroundTask(parent, "正在读取文件...", [&](TaskProgress& p) {
//       for (...) { if (!p.advance(done, total)) return; ... }
//   });
//   if (r == TaskResult::Cancelled) ...
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

class TaskProgress {
public:
    // Records how far the work is; false once the user has cancelled.
    bool advance(std::uint64_t done, std::uint64_t total) {
        m_done.store(done, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
        return !cancelled();
    }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    std::uint64_t done() const { return m_done.load(std::memory_order_relaxed); }
    std::uint64_t total() const { return m_total.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

enum class TaskResult { Done, Cancelled };

// label is GBK. The dialog's objectName is "taskProgress". Returns Cancelled
// when the user cancelled, even if the work happened to finish anyway.
TaskResult runBackgroundTask(QWidget* parent, const std::string& label,
                             const std::function<void(TaskProgress&)>& work);
