#pragma once
// A window's control by the name its design row gives it.
#include <QWidget>

template <class T = QWidget>
T* Named(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (!found) qFatal("no control named %s", name);
    return found;
}
