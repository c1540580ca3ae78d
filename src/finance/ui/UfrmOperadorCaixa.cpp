/*
 * Shows the active users as a check list for one register and saves only the difference from what
 * was loaded. The first show runs Carregar, which fills the list and keeps the register's current
 * operators in m_marcados. BtnOkClick compares the ticks with that set, so it depends on the list
 * and the set coming from the same load. The user's code travels inside the item text in brackets
 * and is parsed back out on saving.
 */
#include "finance/ui/UfrmOperadorCaixa.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/CheckListBoxEx.h"
#include "finance/UOperadorCaixa.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

// Only a reference to the connection is kept, so it must outlive the dialog.
TfrmOperadorCaixa::TfrmOperadorCaixa(TConexao &conexao, int idCaixa, const QString &descricao, QWidget *parent)
    : QDialog(parent), m_conexao(conexao), m_idCaixa(idCaixa), m_descricao(descricao)
{
    setObjectName(QStringLiteral("frmOperadorCaixa"));
    resize(320, 400);
    auto *v = new QVBoxLayout(this);
    CheckListBox = new TCheckListBoxEx(this);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    v->addWidget(CheckListBox, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BitBtn1 = new QPushButton(QStringLiteral("Sair"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    h->addWidget(BtnOk);
    h->addWidget(BitBtn1);
    v->addLayout(h);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmOperadorCaixa::BtnOkClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmOperadorCaixa::BitBtn1Click);
}

void TfrmOperadorCaixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again gets another show event; reloading then would throw away
    // ticks not yet saved.
    if (!m_carregado) {
        Carregar();
    }
}

void TfrmOperadorCaixa::Carregar()
{
    // Set before the queries run, so a load that fails is reported once and not repeated by the
    // next show.
    m_carregado = true;
    setWindowTitle(QStringLiteral("Acesso ao caixa ") + m_descricao);
    try {
        const QList<TOperadorAtivo> operadores = OperadoresAtivos(m_conexao);
        m_marcados = OperadoresDoCaixa(m_conexao, m_idCaixa);
        QStringList itens;
        for (const TOperadorAtivo &o : operadores) {
            itens << QStringLiteral("[%1] %2").arg(o.IdOperador).arg(o.Login);
        }
        CheckListBox->SetItems(itens);
        // Rows follow the order of operadores, so index i means the same user in both.
        for (int i = 0; i < operadores.size(); ++i) {
            CheckListBox->SetChecked(i, m_marcados.contains(operadores.at(i).IdOperador));
        }
    } catch (const Exception &e) {
        ShowMessageBox(QStringLiteral("TfrmOperadorCaixa.FormShow\r") + e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmOperadorCaixa::BtnOkClick()
{
    QList<int> novos;
    QList<int> removidos;
    for (int i = 0; i < CheckListBox->count(); ++i) {
        bool ok = false;
        // "[7] ana" gives 7; a row whose bracketed code is no number is skipped.
        const int op = BracketCode(CheckListBox->item(i)->text()).trimmed().toInt(&ok);
        if (!ok) {
            continue;
        }
        // Only what the user changed: a pair another workstation set meanwhile stays.
        const bool marcado = CheckListBox->Checked(i);
        // With 3 and 7 loaded and 3 and 9 now ticked, novos gets 9, removidos gets 7, and 3 is not
        // written at all.
        if (marcado && !m_marcados.contains(op)) {
            novos << op;
        } else if (!marcado && m_marcados.contains(op)) {
            removidos << op;
        }
    }
    QString erro;
    try {
        TUnidadeTrabalho unidade(m_conexao);
        GravarOperadoresCaixa(m_conexao, m_idCaixa, novos, removidos);
        // Reached only if the write did not throw, and the dialog closes only after it.
        unidade.Confirmar();
        accept();
        return;
    } catch (const Exception &e) {
        erro = e.message();
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    // Shown outside the try block, so the unit of work is already destroyed while the message
    // waits for the user.
    ShowMessageBox(QStringLiteral("TfrmOperadorCaixa.BtnOkClick\r") + erro, windowTitle(), MsgFlags::Error);
}

void TfrmOperadorCaixa::BitBtn1Click()
{
    reject();
}
