/*
 * Gives the counter's posting dialogs their frame, one route for keys and one ending for OK. A key
 * pressed in a watched control passes through eventFilter to keyPressEvent and from there to
 * BtnOkClick or reject. The derived BtnOkClick then calls Confirmar with its rules and a map from
 * focus code to control.
 */
#include "sales/ui/UfrmLancamentoCaixa.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "sales/ui/UBotoesDialogo.h"
#include "sales/ui/UFiltroTeclas.h"

#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLancamentoCaixa::TfrmLancamentoCaixa(TConexao &conexao, const QString &caption, QWidget *parent)
    : QDialog(parent), m_conexao(conexao)
{
    setWindowTitle(caption);
    auto *box = new QVBoxLayout(this);
    m_campos = new QFormLayout;
    box->addLayout(m_campos);
    const TBotoesDialogo botoes = CriarBotoesDialogo(this, box);
    BtnOk = botoes.Ok;
    BtnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    BtnCancel = botoes.Cancelar;
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    // The lambda makes a virtual call at click time, so the derived class's OK runs although the
    // connection is made in the base constructor.
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit *TfrmLancamentoCaixa::CampoValor(const char *nome, const QString &rotulo)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignRight);
    FiltrarTeclas(e, TeclaDeValor);
    m_campos->addRow(rotulo, e);
    Observar(e);
    return e;
}

void TfrmLancamentoCaixa::Observar(QWidget *controle)
{
    controle->installEventFilter(this);
}

// A Fechar answer closes as Accepted only when Lancado is also set, so the caller of exec() can
// tell a posting from a close without one. Without Fechar the dialog stays open, with the focus
// moved if `foco` names a control.
void TfrmLancamentoCaixa::Confirmar(const std::function<CaixaBalcao::TRespostaCaixa()> &regras,
                                    const std::function<QWidget *(CaixaBalcao::TFocoCaixa)> &foco)
{
    try {
        const CaixaBalcao::TRespostaCaixa r = regras();
        if (QWidget *w = foco(r.Foco)) {
            w->setFocus(Qt::OtherFocusReason);
        }
        if (r.Fechar) {
            done(r.Lancado ? QDialog::Accepted : QDialog::Rejected);
        }
    } catch (const Exception &e) {
        // Rolled back already; the typed values stay for another try.
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmLancamentoCaixa::keyPressEvent(QKeyEvent *event)
{
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancel}, [this] { BtnOkClick(); }, [this] { reject(); })) {
        QDialog::keyPressEvent(event);
    }
}

bool TfrmLancamentoCaixa::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps a handled key from the control, which might otherwise ignore it and let
    // Qt pass it up to the dialog a second time.
    if (TeclaDialogoEmControle(event, [this](QKeyEvent *tecla) { keyPressEvent(tecla); })) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
