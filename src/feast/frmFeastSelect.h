// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selection window: the sections the topic search found, of which the
// reader picks the writings for the feast. Ok builds the programme in list
// order and moves the wizard on to its output step.

#include "CenterForm.h"
#include <QDialog>
#include <QList>
#include <QRect>
#include <QStringList>
#include <array>
#include <memory>

struct AppContext;
class frmFeast;
class QGroupBox;
class QListWidget;
class QPushButton;

class frmFeastSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 500;

    frmFeastSelect(AppContext& context, frmFeast& wizard, QStringList& gFeastWritings);

    // Builds, centres, fills and shows the window; one built ahead (never
    // shown) is taken instead of building another.
    static frmFeastSelect* open(AppContext& context, frmFeast& wizard, QStringList& gFeastWritings,
        std::unique_ptr<frmFeastSelect> ready = {});
    // A window built ahead, its native window made, for open() to fill and
    // show at once: building them took a good part of a frame.
    static std::unique_ptr<frmFeastSelect> ready(
        AppContext& context, frmFeast& wizard, QStringList& gFeastWritings);

    // Fills lstFeast and ItemIDs from the wizard's datFeast.
    void SetupFeastSelect();
    void cmdFeastSelectClick(int index);

    QGroupBox* famFeast;
    QListWidget* lstFeast;
    std::array<QPushButton*, 2> cmdFeastSelect {};
    QList<int> ItemIDs; // the record ID of each item of lstFeast

public Q_SLOTS:
    void reject() override; // Cancel and Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void confirm();

    AppContext& m_ctx;
    frmFeast& m_wizard;
    QStringList& m_writings;
    // Centred ahead while it waits to be shown.
    CentredAhead m_placement;
};
