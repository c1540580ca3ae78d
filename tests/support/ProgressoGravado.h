// A status presenter for tests that records the progress window's life: the maximum each
// captioned window was opened with, every detail line, the steps and the closes.
#pragma once

#include "core/ufrmStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TProgressoGravado : TStatusPresenter
{
    void showStatus(const QString &, const QString &) override {}
    void hideStatus() override {}
    void showProgress(const QString &caption, const QString &, const QString &detail, int maximum) override
    {
        if (!caption.isEmpty()) {
            maximos << maximum;
        }
        detalhes << detail;
    }
    void stepProgress(int) override { ++passos; }
    void hideProgress() override { ++fechados; }
    QList<int> maximos;
    QStringList detalhes;
    int passos = 0;
    int fechados = 0;
};
