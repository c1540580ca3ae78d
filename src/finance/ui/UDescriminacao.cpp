#include "finance/ui/UDescriminacao.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "finance/SQLFinanceiro.h"
#include "shell/UUserControl.h"

#include <QPushButton>
#include <QSqlQuery>

void RegistrarDireitosDescriminacao()
{
    const QString grupo = QStringLiteral("Adicionais");
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstDescriminacao"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra({QStringLiteral("fchDescriminacao"), QStringLiteral("BtnOk"),
                                         QStringLiteral("Salvar"), grupo});
}

// ---------------------------------------------------------------- list

TlstDescriminacao::TlstDescriminacao(QWidget *parent) : TlstBase(parent)
{
    setWindowTitle(QStringLiteral("Lista de Adicionais"));
    SetZQMestre(DM1 ? DM1->zqDescriminacao : nullptr);
    Ficha = TFormClass::Of<TfchDescriminacao>();
}

void TlstDescriminacao::FormShow()
{
    TlstBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    if (!q->Active()) {
        q->Open();
    }
    struct Coluna
    {
        const char *campo;
        const char *titulo;
    };
    const Coluna colunas[] = {
        {"idItem", "Item"}, {"nome", "Descrição"}, {"qtde", "Qtde"}, {"valUn", "Val. Un"}, {"vTotal", "Total"}};
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const Coluna &c : colunas) {
            if (f->FieldName() == QLatin1String(c.campo)) {
                f->SetDisplayLabel(QString::fromUtf8(c.titulo));
                f->Visible = true;
            }
        }
    }
    SetZQMestre(q); // the grid's columns again, with their captions
}

// ---------------------------------------------------------------- record

TfchDescriminacao::TfchDescriminacao(QWidget *parent) : TfchBase(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Adicionais"));
    SetZQMestre(DM1 ? DM1->zqDescriminacao : nullptr, QStringLiteral("idItem"));
    edtNome = AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Descrição"), QStringLiteral("nome"), 2);
    edtQtde = AddDBEdit(QStringLiteral("edtQtde"), QStringLiteral("Qtde"), QStringLiteral("qtde"));
    edtQtde->SetDecimais(3);
    edtValUn = AddDBEdit(QStringLiteral("edtValUn"), QStringLiteral("Val. Un"), QStringLiteral("valUn"));
    edtValUn->SetDecimais(3);
    edtVTotal = AddDBEdit(QStringLiteral("edtVTotal"), QStringLiteral("Total"), QStringLiteral("vTotal"));
    edtVTotal->SetDecimais(3);
    edtVTotal->SetReadOnlyEx(true);
    connect(edtQtde, &QLineEdit::editingFinished, this, [this] { Guard("edtQtdeExit", [this] { CalcularTotal(); }); });
    connect(edtValUn, &QLineEdit::editingFinished, this,
            [this] { Guard("edtValUnExit", [this] { CalcularTotal(); }); });
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchDescriminacao::Salvar);

    // The next number after the account's last line.
    TDataSet *contas = DM1 ? DM1->zqContas : nullptr;
    if (contas && contas->Active() && !contas->IsEmpty() && DM1->ZConnection) {
        const qint64 idConta = contas->FieldByName(QStringLiteral("idConta"))->AsInt64();
        QSqlQuery q = SQLFinanceiro::Executar(
            *DM1->ZConnection, QStringLiteral("SELECT MAX(idItem) FROM descriminacao WHERE idConta = ?"), {idConta});
        m_proximo = q.next() && !q.value(0).isNull() ? q.value(0).toInt() + 1 : 1;
    }
    novaLinha();
}

void TfchDescriminacao::novaLinha()
{
    TDataSet *q = ZQMestre();
    TDataSet *contas = DM1 ? DM1->zqContas : nullptr;
    if (!q || q->State() != TDataSetState::dsInsert || !contas || !contas->Active() || contas->IsEmpty()) {
        return;
    }
    q->FieldByName(QStringLiteral("idConta"))->SetAsInt64(contas->FieldByName(QStringLiteral("idConta"))->AsInt64());
    q->FieldByName(QStringLiteral("idItem"))->SetAsInteger(m_proximo);
}

void TfchDescriminacao::CalcularTotal()
{
    TDataSet *q = ZQMestre();
    if (!q || (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert)) {
        return;
    }
    const Currency qtde = q->FieldByName(QStringLiteral("qtde"))->AsCurrency();
    const Currency valUn = q->FieldByName(QStringLiteral("valUn"))->AsCurrency();
    q->FieldByName(QStringLiteral("vTotal"))->SetAsCurrency((qtde * valUn).rounded(3));
}

void TfchDescriminacao::Salvar()
{
    TDataSet *q = ZQMestre();
    bool valido = false;
    const bool novo = q && q->State() == TDataSetState::dsInsert;
    Guard("BtnOkClick", [&] {
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert) {
            valido = true;
            return;
        }
        CalcularTotal();
        if (q->FieldByName(QStringLiteral("nome"))->AsString().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Digite a Descrição do Adicional!"), windowTitle(), MsgFlags::Error);
            edtNome->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (q->FieldByName(QStringLiteral("vTotal"))->AsCurrency().isZero()) {
            ShowMessageBox(QStringLiteral("Digite o Valor do Adicional!"), windowTitle(), MsgFlags::Error);
            edtQtde->setFocus(Qt::OtherFocusReason);
            return;
        }
        valido = true;
    });
    if (!valido) {
        return;
    }
    TfchBase::BtnOkClick();
    if (novo && q && q->State() != TDataSetState::dsInsert) {
        ++m_proximo;
    } else if (novo && q && q->State() == TDataSetState::dsInsert &&
               q->FieldByName(QStringLiteral("idItem"))->IsNull()) {
        // Saved, and another line begun at once: it continues the numbering.
        ++m_proximo;
        novaLinha();
    }
}
