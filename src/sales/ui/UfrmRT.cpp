/*
 * Chooses the person who receives a share of a sale and works out the amount. A typed id goes
 * through BuscarBeneficiario and the button opens a lookup list; both fill IdPessoaRT, NomeRT and
 * pRT. BtnOkClick then derives vRT from pRT and ValorVenda, so ValorVenda must be set before
 * saving. The modified flag of the id field is the shared signal that a typed id has not been
 * looked up yet.
 */
#include "sales/ui/UfrmRT.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/RegrasPedidos.h"
#include "sales/ui/UBotoesDialogo.h"
#include "sales/ui/UFiltroTeclas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRT::TfrmRT(QWidget *parent, TConexao *conexao) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmRT"));
    setWindowTitle(QStringLiteral("Recursos Terceiros"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *linha = new QGridLayout;
    linha->addWidget(new QLabel(QStringLiteral("Beneficiário"), this), 0, 0, 1, 3);
    edtIdPessoaRT = new QLineEdit(this);
    edtIdPessoaRT->setObjectName(QStringLiteral("edtIdPessoaRT"));
    edtIdPessoaRT->setMaximumWidth(80);
    edtNomeRT = new QLineEdit(this);
    edtNomeRT->setObjectName(QStringLiteral("edtNomeRT"));
    edtNomeRT->setReadOnly(true);
    edtNomeRT->setFocusPolicy(Qt::NoFocus);
    btnBeneficiario = new QPushButton(QStringLiteral(". . ."), this);
    btnBeneficiario->setObjectName(QStringLiteral("btnBeneficiario"));
    // Without this, QDialog would treat the button as a default candidate and Enter in the id
    // field could press it.
    btnBeneficiario->setAutoDefault(false);
    linha->addWidget(edtIdPessoaRT, 1, 0);
    linha->addWidget(edtNomeRT, 1, 1);
    linha->addWidget(btnBeneficiario, 1, 2);
    layout->addLayout(linha);
    auto *barra = new QHBoxLayout;
    barra->addStretch();
    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    barra->addWidget(BtnOk);
    barra->addWidget(BtnCancel);
    layout->addLayout(barra);

    FiltrarTeclas(edtIdPessoaRT, TeclaDeDigito);
    // The signal comes on Enter and when the focus leaves the field. The flag limits the search to
    // text the operator typed, since an id written by the code is marked unmodified.
    connect(edtIdPessoaRT, &QLineEdit::editingFinished, this, [this] {
        if (edtIdPessoaRT->isModified()) {
            BuscarBeneficiario();
        }
    });
    connect(btnBeneficiario, &QPushButton::clicked, this, [this] { btnBeneficiarioClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// May return null when neither a connection nor the data module exists, so both callers test it
// before dereferencing.
TConexao *TfrmRT::conexao() const
{
    return m_conexao ? m_conexao : (DM1 ? DM1->ZConnection : nullptr);
}

void TfrmRT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows the caller's current choice at each show. With nobody chosen the field reads "0", and
    // the cleared flag keeps that from being searched.
    edtIdPessoaRT->setText(QString::number(IdPessoaRT));
    edtIdPessoaRT->setModified(false);
    edtNomeRT->setText(NomeRT);
}

void TfrmRT::BuscarBeneficiario()
{
    // Cleared before the search, not after: a message box takes the focus from the field, and the
    // signal that follows would otherwise start the same search again.
    edtIdPessoaRT->setModified(false);
    const QString texto = edtIdPessoaRT->text().trimmed();
    // Emptying the field does not remove the person; the previous id, name and percentage stay in
    // force.
    if (texto.isEmpty()) {
        return;
    }
    try {
        TConexao *c = conexao();
        if (!c) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        bool ok = false;
        const int id = texto.toInt(&ok);
        // Digits that overflow an int, such as 99999999999, fail the conversion and are not sent
        // to the database.
        const RegrasPedidos::TBeneficiario b =
            ok ? RegrasPedidos::BuscarBeneficiario(*c, id) : RegrasPedidos::TBeneficiario();
        if (b.Encontrado) {
            IdPessoaRT = id;
            NomeRT = b.Nome;
            pRT = b.PRT;
            edtNomeRT->setText(NomeRT);
            return;
        }
        // An unknown id wipes the earlier choice as well, so BtnOkClick cannot save the previous
        // person under a key that was not found.
        IdPessoaRT = 0;
        NomeRT.clear();
        pRT = Currency();
        vRT = Currency();
        edtIdPessoaRT->clear();
        edtNomeRT->clear();
    } catch (const Exception &e) {
        ShowMessageBox(QStringLiteral("TfrmRT.BuscarBeneficiario: ") + e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmRT::btnBeneficiarioClick()
{
    try {
        TConexao *c = conexao();
        if (!c) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        TlstAuxiliar busca(this, *c);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Beneficiarios"));
        busca.zrqAuxiliar->SetSQL(RegrasPedidos::SqlBeneficiarios());
        // The percentage is hidden from the list but stays in the query, because it is read from
        // the chosen row below.
        busca.SetOcultarCampo(QStringLiteral("pRT"));
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        // Cancelling, or accepting a list with no rows, leaves the current beneficiary untouched.
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
            return;
        }
        IdPessoaRT = d->FieldByName(QStringLiteral("ID"))->AsInteger();
        NomeRT = d->FieldByName(QStringLiteral("Nome"))->AsString();
        pRT = d->FieldByName(QStringLiteral("pRT"))->AsCurrency();
        // The amount belonged to the previous person; it stays zero until BtnOkClick works it out
        // again.
        vRT = Currency();
        edtIdPessoaRT->setText(QString::number(IdPessoaRT));
        // The id came from the list together with its name and percentage, so leaving the field
        // must not look it up again.
        edtIdPessoaRT->setModified(false);
        edtNomeRT->setText(NomeRT);
    } catch (const Exception &e) {
        ShowMessageBox(QStringLiteral("TfrmRT.btnBeneficiarioClick: ") + e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmRT::BtnOkClick()
{
    // An id still being typed is looked up before the choice is saved.
    BtnOk->setFocus(Qt::OtherFocusReason);
    // Moving the focus to the button normally makes the field finish editing and search by itself,
    // which clears the flag. This covers the case where the focus did not move, without searching
    // twice.
    if (edtIdPessoaRT->isModified()) {
        BuscarBeneficiario();
    }
    // Zero stands for nobody chosen. The dialog then stays open and the focus goes to the lookup
    // button.
    if (IdPessoaRT != 0) {
        vRT = RegrasPedidos::ValorRT(pRT, ValorVenda);
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("Selecione um beneficiário"), windowTitle(), MsgFlags::Information);
    btnBeneficiario->setFocus(Qt::OtherFocusReason);
}

void TfrmRT::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Swallowed here so that the Enter that ends the typing does not also save and close; saving
    // takes a separate action.
    if (enter && focusWidget() == edtIdPessoaRT) {
        return; // the field's own Enter looked the id up
    }
    // Going through click() respects a disabled button and uses the same connections as the mouse.
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancel}, [this] { BtnOk->click(); }, [this] { BtnCancel->click(); })) {
        QDialog::keyPressEvent(event);
    }
}
