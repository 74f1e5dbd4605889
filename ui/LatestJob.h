// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "platform/widgets/errorbox.h"

namespace tumblestat {

// One computation at a time off the GUI thread, for the latest inputs only.
// Starting another asks the one before to stop and drops its result, so a
// window never shows figures for inputs it no longer has. The result is
// handed over on the GUI thread, from a timer of the owner's; so is a
// failure in the work, as its message, for the window to show in place of
// figures (a failure of the hand-over itself reaches the default error box).
template <typename Result>
class LatestJob {
 public:
  // Returns nothing when it saw the stop request.
  using Work = std::function<std::optional<Result>(std::stop_token)>;
  using Done = std::function<void(Result)>;
  using Failed = std::function<void(const QString&)>;

  LatestJob(QObject* owner, Done done, Failed failed)
      : done_(std::move(done)), failed_(std::move(failed)) {
    poll_.setInterval(kPollInterval);
    QObject::connect(&poll_, &QTimer::timeout, owner, [this] { RunGuarded([this] { Poll(); }); });
  }
  // Stops what runs; the futures then wait in their destructors, briefly.
  ~LatestJob() { Cancel(); }
  LatestJob(const LatestJob&) = delete;
  LatestJob& operator=(const LatestJob&) = delete;

  // Starts `work` in place of the job before. Waits up to `quick` for it, so
  // that a fast result shows at once, without a busy state in between; true
  // when it came (and has been handed over) in that time.
  bool Start(Work work, std::chrono::milliseconds quick) {
    Cancel();
    stop_ = std::stop_source();
    current_ = std::async(std::launch::async, std::move(work), stop_.get_token());
    const bool quickly = current_.wait_for(quick) == std::future_status::ready;
    if (!quickly || !dropped_.empty()) poll_.start();  // to hand over, or to clear up
    if (quickly) Deliver();
    return quickly;
  }

  // Asks the running job to stop; its result, if any, is never handed over.
  void Cancel() {
    if (!current_.valid()) return;
    stop_.request_stop();
    dropped_.push_back(std::move(current_));
  }

  bool Running() const { return current_.valid(); }
  // Nothing runs, not even a job that was asked to stop.
  bool Idle() const { return !current_.valid() && dropped_.empty(); }

 private:
  static constexpr std::chrono::milliseconds kPollInterval{15};

  static bool Ready(const std::future<std::optional<Result>>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  void Poll() {
    std::erase_if(dropped_, [](const auto& f) { return Ready(f); });
    const bool finished = current_.valid() && Ready(current_);
    if (dropped_.empty() && (finished || !current_.valid())) poll_.stop();
    if (finished) Deliver();
  }

  void Deliver() {
    std::future<std::optional<Result>> finished = std::move(current_);
    std::optional<Result> result;
    try {
      result = finished.get();  // a failure in the work throws here
    } catch (const std::exception& failure) {
      return failed_(QString::fromUtf8(failure.what()));
    }
    if (result) done_(std::move(*result));
  }

  Done done_;
  Failed failed_;
  QTimer poll_;
  std::stop_source stop_;
  std::future<std::optional<Result>> current_;
  std::vector<std::future<std::optional<Result>>> dropped_;
};

}  // namespace tumblestat
