// SPDX-License-Identifier: GPL-3.0-or-later
// The feast wizard on a large book: the topic search over every section and
// the selection list it fills, capped at 500 items.

#include "FeastBench.h"

#include "AppContext.h"
#include "BenchUtil.h"
#include "FillTables.h"
#include "RecordCursor.h"
#include "frmFeast.h"
#include "frmFeastSelect.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>
#include <memory>

void benchFeast(const QString& book)
{
    AppContext ctx;
    SilentPrompter prompter;
    ctx.prompter = &prompter;
    FillTables(ctx);
    RecordCursor datMain;
    datMain.setDatabaseName(book);
    datMain.refresh();
    QStringList writings;
    frmFeast* wizard = frmFeast::open(ctx, datMain, writings, nullptr);
    if (!wizard) {
        std::fprintf(stderr, "the feast wizard did not open\n");
        return;
    }
    wizard->cmbNumber->setCurrentIndex(0);

    const struct {
        const char* topic;
        const char* what;
    } topics[] = {
        { "lord", "feast topic + list, common word" },
        { "unity", "feast topic + list, rare word" },
        { "l?rd*h", "feast topic + list, wildcards" },
    };
    for (const auto& run : topics) {
        wizard->txtConcept->setText(QString::fromLatin1(run.topic));
        int listed = 0;
        int found = 0;
        const double ms = median(21, [&] {
            if (!wizard->FindFeastWrittings())
                return;
            // Built as the wizard builds it, but not shown: the figure is the
            // search and the list, not the window system.
            frmFeastSelect select(ctx, *wizard, writings);
            select.SetupFeastSelect();
            listed = select.lstFeast->count();
            found = wizard->datFeast->recordCount();
        });
        reportPair(run.what, Paired { ms, kFrameMs }, "one frame", 1.0);
        std::printf("  (topic \"%s\": %d found, %d listed)\n", run.topic, found, listed);
        reportGrowth(run.what, ms);
    }
    wizard->txtConcept->setText(QStringLiteral("lord"));
    reportPair("feast topic search alone, common word",
        Paired { median(21, [&] { wizard->FindFeastWrittings(); }), kFrameMs }, "one frame", 1.0);
    delete wizard;
}
