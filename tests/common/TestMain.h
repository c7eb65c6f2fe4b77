// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test classes register themselves; one program per folder runs them all, or
// the one named by its first argument (how CTest runs each class).

#include <QObject>
#include <functional>

namespace TestMain {
void registerClass(const char* name, std::function<QObject*()> make);
int run(int argc, char** argv);
}

#define CORVESSA_TEST(Class)                                                                                 \
    static const bool Class##_registered = (TestMain::registerClass(#Class, [] { return new Class; }), true);
