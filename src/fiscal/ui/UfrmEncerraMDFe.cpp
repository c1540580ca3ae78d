/*
 * Two steps lead to the close: btnCidadeClick stores the code of a chosen city in codCidade, and
 * btnGerarClick passes that code to the emission engine, refusing to go on while it is empty. Both
 * run inside GuardHandler and use the connection reference given to the constructor, which must
 * outlive the dialog. This code accepts the dialog just when the engine reports Ok.
 */
#include "fiscal/ui/UfrmEncerraMDFe.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "fiscal/UEmissaoManifesto.h"
#include "shell/ui/UBaseForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The key is for display; the close goes by idManifesto. The fields are read only, so the user can
// change UF and city through the picker alone, which keeps them in step with codCidade.
TfrmEncerraMDFe::TfrmEncerraMDFe(QWidget *parent, TConexao &conexao, qint64 idManifesto, const QString &chave)
    : QDialog(parent), m_conexao(conexao), m_id(idManifesto)
{
    setObjectName(QStringLiteral("frmEncerraMDFe"));
    setWindowTitle(QStringLiteral("Encerramento de MDFe"));
    auto *g = new QGridLayout(this);
    edtChave = new QLineEdit(chave, this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    auto *grupo = new QGroupBox(QStringLiteral("Cidade Encerramento"), this);
    auto *gc = new QGridLayout(grupo);
    edtUF = new QLineEdit(grupo);
    edtUF->setObjectName(QStringLiteral("edtUF"));
    edtUF->setReadOnly(true);
    edtCidade = new QLineEdit(grupo);
    edtCidade->setObjectName(QStringLiteral("edtCidade"));
    edtCidade->setReadOnly(true);
    btnCidade = new QPushButton(QStringLiteral(". . ."), grupo);
    btnCidade->setObjectName(QStringLiteral("btnCidade"));
    gc->addWidget(new QLabel(QStringLiteral("UF"), grupo), 0, 0);
    gc->addWidget(new QLabel(QStringLiteral("Cidade"), grupo), 0, 1);
    gc->addWidget(edtUF, 1, 0);
    gc->addWidget(edtCidade, 1, 1);
    gc->addWidget(btnCidade, 1, 2);
    btnGerar = new QPushButton(QStringLiteral("Encerrar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    g->addWidget(new QLabel(QStringLiteral("Chave da MDF-e"), this), 0, 0, 1, 2);
    g->addWidget(edtChave, 1, 0, 1, 2);
    g->addWidget(grupo, 2, 0, 1, 2);
    g->addWidget(btnGerar, 3, 0);
    g->addWidget(btnSair, 3, 1);
    connect(btnCidade, &QPushButton::clicked, this, [this] { btnCidadeClick(); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// The cities are read again at each click. List row n stands for cidades.at(n), because the rows
// are added in that order and never sorted; this index leads back from the chosen text to its
// code.
void TfrmEncerraMDFe::btnCidadeClick()
{
    GuardHandler(this, "btnCidadeClick", [this] {
        // Only the manifest's unloading cities are offered.
        const QList<EmissaoManifesto::TCidadeEncerramento> cidades =
            EmissaoManifesto::CidadesEncerramento(m_conexao, m_id);
        QDialog lista(this);
        lista.setObjectName(QStringLiteral("lstCidadesEncerramento"));
        lista.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
        auto *v = new QVBoxLayout(&lista);
        auto *itens = new QListWidget(&lista);
        itens->setObjectName(QStringLiteral("lstCidades"));
        for (const EmissaoManifesto::TCidadeEncerramento &c : cidades) {
            itens->addItem(c.UF + QStringLiteral(" - ") + c.Cidade);
        }
        // Selecting the first row lets OK work at once. An empty list keeps currentRow at -1.
        if (!cidades.isEmpty()) {
            itens->setCurrentRow(0);
        }
        v->addWidget(itens);
        auto *ok = new QPushButton(QStringLiteral("OK"), &lista);
        ok->setObjectName(QStringLiteral("BtnOk"));
        v->addWidget(ok);
        connect(ok, &QPushButton::clicked, &lista, &QDialog::accept);
        connect(itens, &QListWidget::itemDoubleClicked, &lista, &QDialog::accept);
        const int r = ExecutarLista ? ExecutarLista(lista) : lista.exec();
        const int i = itens->currentRow();
        // OK on an empty list still returns Accepted, so the row is checked as well. Leaving here
        // keeps the city chosen earlier.
        if (r != QDialog::Accepted || i < 0 || i >= cidades.size()) {
            return;
        }
        edtUF->setText(cidades.at(i).UF);
        edtCidade->setText(cidades.at(i).Cidade);
        codCidade = cidades.at(i).CodCidade;
        // cUF takes the first two characters of the city code: "3550308" would give "35".
        cUF = codCidade.left(2);
    });
}

void TfrmEncerraMDFe::btnGerarClick()
{
    GuardHandler(this, "btnGerarClick", [this] {
        if (codCidade.isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione a cidade de encerramento do MDFe."), windowTitle(),
                           MsgFlags::Information);
            btnCidade->setFocus();
            return;
        }
        // Any answer other than Yes stops before the engine is called.
        if (ShowMessageBox(QStringLiteral("Deseja realmente Encerrar essa MDFe?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        EmissaoManifesto::TResultado r;
        // Qt stacks override cursors, so each set needs one restore. Without this catch an
        // exception would leave the wait cursor on the whole application; it is thrown on for
        // GuardHandler.
        try {
            r = EmissaoManifesto::Encerrar(m_conexao, m_id, codCidade);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // r.Erro just picks the kind of message box. A result that is neither Ok nor carries a
        // message leaves the dialog open in silence.
        if (r.Ok) {
            accept();
        } else if (!r.Mensagem.isEmpty()) {
            ShowMessageBox(r.Mensagem, windowTitle(), r.Erro ? MsgFlags::Error : MsgFlags::Information);
        }
    });
}
