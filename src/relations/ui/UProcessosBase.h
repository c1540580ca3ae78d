// The catalogue of base processes: ready-made item texts with their default deadline, their
// list and record screen over the shared base-process dataset.
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

#include <functional>

class QPlainTextEdit;
class QSpinBox;
class TlstAuxiliar;

class TlstProcessosBase : public TlstBase
{
    Q_OBJECT
public:
    TlstProcessosBase();

    // How the search is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnLocalizarClick();

protected:
    void FormShow() override;
};

class TfchProcessosBase : public TfchBase
{
    Q_OBJECT
public:
    TfchProcessosBase();

    QSpinBox *sePraso = nullptr;
    QPlainTextEdit *dbmDescricao = nullptr;

protected:
    void FormShow() override;

private:
    void carregar();
    void gravar(const QString &campo, const QVariant &valor);
    bool m_carregando = false;
};
