/*
 * Runs blocking jobs one at a time on a single thread that run starts on first use, handing each
 * over through job_ under m_ and cv_. run blocks its caller in a nested Qt event loop until the
 * job queues a quit back to it; the destructor sets stop_ and joins.
 */
#include "exchange/FtpCurlWorker.h"

#include <QEventLoop>
#include <QMetaObject>

FtpCurlWorker::~FtpCurlWorker() {
    if (!t_.joinable()) return;
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    cv_.notify_one();
    t_.join();
}

void FtpCurlWorker::run(const std::function<void()>& job) {
    if (!t_.joinable()) t_ = std::thread([this] { loop(); });
    QEventLoop loop;
    bool done = false;
    {
        std::lock_guard<std::mutex> l(m_);
        // The job captures loop and done by reference, which is sound only because run does not
        // return until done is set.
        job_ = [&] {
            job();
            // The caller leaves its loop only once the job is over.
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    done = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
        };
    }
    cv_.notify_one();
    while (!done)
        loop.exec();
}

void FtpCurlWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> l(m_);
            cv_.wait(l, [this] { return stop_ || job_; });
            // stop_ is checked before job_, so a job still waiting in job_ when the destructor
            // runs is never started.
            if (stop_) return;
            job = std::move(job_);
            job_ = nullptr;
        }
        job();
    }
}
