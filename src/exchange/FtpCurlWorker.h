#pragma once
// The thread an FTP client runs its blocking libcurl calls on.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One thread per client runs the blocking libcurl calls, one at a time;
// starting a thread for every file would cost more than a small file.
class FtpCurlWorker {
  public:
    FtpCurlWorker() = default;
    ~FtpCurlWorker();
    FtpCurlWorker(const FtpCurlWorker&) = delete;
    FtpCurlWorker& operator=(const FtpCurlWorker&) = delete;
    // Runs job on the worker while the caller waits in a nested event loop.
    void run(const std::function<void()>& job);

  private:
    void loop();
    std::thread t_;
    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool stop_ = false;
};
