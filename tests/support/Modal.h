#pragma once
// Answers a modal dialog from inside its exec(): f runs on the next modal
// window of type T once it is up.
#include <QApplication>
#include <QTimer>
#include <functional>

template <class T> void onModal(std::function<void(T*)> f) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(d);
        }
    });
    timer->start();
}
