/*
 * Voids a range of document numbers for the series in the dataset's current row and then moves
 * that series' last number forward. The row is copied into the fields at construction and at every
 * show, and the proposed range starts just after the last number. The click handler runs its
 * checks from the cheapest to the irreversible: reason, documents already issued, question,
 * emitter, and last the local write. Every stop before the emitter's call leaves both the
 * authority and the database untouched. The dataset belongs to the caller, is used through a plain
 * pointer and must outlive the window.
 */
#include "registries/ui/UfrmInutilizacaoNFe.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The widget belongs to `pai` through Qt's parenting, so no caller deletes it.
QLineEdit *UfrmInutilizacaoNFe_Leitura(QWidget *pai, const char *nome)
{
    auto *e = new TEditEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetReadOnlyEx(true);
    return e;
}

// Document numbers are whole, hence no decimals; the value still travels as a double and the click
// handler rounds it back to an integer.
TEditNumericEx *UfrmInutilizacaoNFe_Numero(QWidget *pai, const char *nome)
{
    auto *e = new TEditNumericEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDecimais(0);
    return e;
}

// The cursor of long work, put back however the work ends.
struct UfrmInutilizacaoNFe_Ampulheta
{
    // Qt stacks override cursors, so each set needs exactly one restore; the destructor gives it
    // on early returns and exceptions too.
    UfrmInutilizacaoNFe_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmInutilizacaoNFe_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// A null `aidfs` is accepted: mostrarLinha then shows empty fields and the click handler returns
// at once.
TfrmInutilizacaoNFe::TfrmInutilizacaoNFe(TDataSet *aidfs, QWidget *parent) : QDialog(parent), m_aidfs(aidfs)
{
    setObjectName(QStringLiteral("frmInutilizacaoNFe"));
    setWindowTitle(QStringLiteral("Inutilização de NFe"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *campos = new QFormLayout;
    edtEspecie = UfrmInutilizacaoNFe_Leitura(this, "edtEspecie");
    edtSerie = UfrmInutilizacaoNFe_Leitura(this, "edtSerie");
    edtAidf = UfrmInutilizacaoNFe_Leitura(this, "edtAidf");
    edtUltimoNumero = UfrmInutilizacaoNFe_Leitura(this, "edtUltimoNumero");
    edtNumInicial = UfrmInutilizacaoNFe_Numero(this, "edtNumInicial");
    edtNumFinal = UfrmInutilizacaoNFe_Numero(this, "edtNumFinal");
    auto *justificativa = new TEditEx(this);
    justificativa->setObjectName(QStringLiteral("edtJustificativa"));
    // The upper bound of the reason is kept by the field itself, the lower one of 15 characters by
    // BtnInutilizarClick.
    justificativa->setMaxLength(255);
    edtJustificativa = justificativa;
    campos->addRow(QStringLiteral("Espécie"), edtEspecie);
    campos->addRow(QStringLiteral("Série"), edtSerie);
    campos->addRow(QStringLiteral("AIDF"), edtAidf);
    campos->addRow(QStringLiteral("Último Número"), edtUltimoNumero);
    campos->addRow(QStringLiteral("Número Inicial"), edtNumInicial);
    campos->addRow(QStringLiteral("Número Final"), edtNumFinal);
    campos->addRow(QStringLiteral("Justificativa"), edtJustificativa);
    layout->addLayout(campos);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BtnInutilizar = new QPushButton(QStringLiteral("Inutilizar"), this);
    BtnInutilizar->setObjectName(QStringLiteral("BtnInutilizar"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    // In a QDialog, Enter presses an auto-default button. With this off, Enter in the reason field
    // cannot start a voiding.
    BtnInutilizar->setAutoDefault(false);
    BtnSair->setAutoDefault(false);
    botoes->addWidget(BtnInutilizar);
    botoes->addWidget(BtnSair);
    layout->addLayout(botoes);
    connect(BtnInutilizar, &QPushButton::clicked, this, &TfrmInutilizacaoNFe::BtnInutilizarClick);
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::reject);
    mostrarLinha();
}

// Proposes the single number after the last one: a last number of 120 gives the range 121 to 121.
// With no row, or a null last number, the text is empty, converts to 0 and the range becomes 1 to
// 1.
void TfrmInutilizacaoNFe::mostrarLinha()
{
    const auto campo = [this](const char *nome) {
        // A closed dataset, an unknown field and a null value all end as an empty text.
        const TField *f = m_aidfs && m_aidfs->Active() ? m_aidfs->FindField(QString::fromLatin1(nome)) : nullptr;
        return f && !f->IsNull() ? f->AsString() : QString();
    };
    edtEspecie->setText(campo("especie"));
    edtSerie->setText(campo("serie"));
    edtAidf->setText(campo("aidf"));
    const qint64 ultimo = campo("ultimoNumero").toLongLong();
    edtUltimoNumero->setText(QString::number(ultimo));
    edtNumInicial->SetValue(double(ultimo + 1));
    edtNumFinal->SetValue(double(ultimo + 1));
}

// Runs at every show, so a window used again for another row starts with that row's numbers and
// without the earlier reason or status.
void TfrmInutilizacaoNFe::showEvent(QShowEvent *event)
{
    mostrarLinha();
    edtJustificativa->clear();
    lblStatus->clear();
    BtnInutilizar->setEnabled(true);
    QDialog::showEvent(event);
}

// Compares with the ASCII ranges instead of asking Qt for letters and digits, so accented letters
// and digits of other scripts are dropped as well. For example "12.ab3.456/0001-78" becomes
// "12AB3456000178".
QString TfrmInutilizacaoNFe::CNPJSemPontuacao(const QString &cnpj)
{
    QString r;
    for (const QChar c : cnpj) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            r += c.toUpper();
        }
    }
    return r;
}

// Dereferences the dataset for its connection, so the caller must have checked it first. Both ends
// of the range are included.
QStringList TfrmInutilizacaoNFe::NotasEmitidas(qint64 idAidf, qint64 inicio, qint64 fim) const
{
    TDataSet q(m_aidfs->Connection());
    // COALESCE makes a null state count as issued; a bare comparison of null with 'M' is not true
    // in SQL and would leave that document out.
    q.SetSQL(QStringList{QStringLiteral("SELECT numNF"), QStringLiteral("FROM movimentacao"),
                         QStringLiteral("WHERE COALESCE(stMov, '') <> 'M'"), QStringLiteral("  AND docProprio = 'S'"),
                         QStringLiteral("  AND idAidf = :idAidf"),
                         QStringLiteral("  AND numNF BETWEEN :inicio AND :fim"), QStringLiteral("ORDER BY numNF")});
    q.SetParam(QStringLiteral("idAidf"), idAidf);
    q.SetParam(QStringLiteral("inicio"), inicio);
    q.SetParam(QStringLiteral("fim"), fim);
    q.Open();
    QStringList notas;
    for (q.First(); !q.Eof(); q.Next()) {
        notas << q.FieldByName(QStringLiteral("numNF"))->AsString();
    }
    return notas;
}

// An empty text means success, which is how the caller tells the two outcomes apart. No exception
// derived from std::exception leaves this method.
QString TfrmInutilizacaoNFe::gravarUltimoNumero(qint64 numero)
{
    TConexao *conexao = m_aidfs->Connection();
    // The unit of work lives inside the try block, so its undoing has run before the catch block
    // reads the row again.
    try {
        // Undone alone on the way out when anything below fails.
        TUnidadeTrabalho unidade(*conexao);
        m_aidfs->Edit();
        m_aidfs->FieldByName(QStringLiteral("ultimoNumero"))->SetValue(numero);
        m_aidfs->Post();
        unidade.Confirmar();
        return QString();
    } catch (const std::exception &e) {
        // Kept before the cleanup, so a second failure there cannot replace the reason that is
        // reported.
        const QString motivo = QString::fromUtf8(e.what());
        try {
            // A failed Post can leave the row in edit, and the pending value must go before the
            // refresh. If the commit failed instead, the row has already left that state and the
            // refresh alone brings the stored number back.
            if (m_aidfs->State() == TDataSetState::dsEdit) {
                m_aidfs->Cancel();
            }
            m_aidfs->Refresh();
        } catch (const std::exception &) {
            // The link is gone: the row shows what was read before.
        }
        return motivo;
    }
}

void TfrmInutilizacaoNFe::BtnInutilizarClick()
{
    // Qt does not support exceptions thrown out of a slot, so failures end here in a message.
    try {
        if (!m_aidfs || !m_aidfs->Active() || m_aidfs->IsEmpty()) {
            return;
        }
        // Blanks at the ends do not count and are not sent. "Erro de número" has 14 characters and
        // is refused.
        const QString justificativa = edtJustificativa->text().trimmed();
        if (justificativa.size() < 15) {
            ShowMessageBox(QStringLiteral("A justificativa deve conter no mínimo 15 caracteres."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        const qint64 inicio = qint64(std::llround(edtNumInicial->Value()));
        const qint64 fim = qint64(std::llround(edtNumFinal->Value()));
        const qint64 idAidf = m_aidfs->FieldByName(QStringLiteral("idAidf"))->AsInt64();
        // Looked up before the question, so the user is not asked about a range that cannot go on.
        // With 123 and 125 issued in 121 to 130, the message lists "123, 125".
        const QStringList emitidas = NotasEmitidas(idAidf, inicio, fim);
        if (!emitidas.isEmpty()) {
            ShowMessageBox(QStringLiteral("A(s) nota(s) ") + emitidas.join(QStringLiteral(", ")) +
                               QStringLiteral(" foi(ram) emitida(s) no intervalo."),
                           windowTitle(), MsgFlags::Information);
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja realmente inutilizar a sequencia informada?"), windowTitle(),
                           MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // Created after the question, so the user answers it with the normal pointer.
        UfrmInutilizacaoNFe_Ampulheta ampulheta;
        const QString especie = m_aidfs->FieldByName(QStringLiteral("especie"))->AsString();
        // The document models are 55 for NF-e and 65 for NFC-e. The species is compared without
        // regard to case, and any other one ends the click before an emitter is requested.
        int modelo = 0;
        TTipoVendaXML tipo = toNFe;
        if (especie.compare(QLatin1String("NFe"), Qt::CaseInsensitive) == 0) {
            modelo = 55;
        } else if (especie.compare(QLatin1String("NFCe"), Qt::CaseInsensitive) == 0) {
            modelo = 65;
            tipo = toNFCe;
        } else {
            return;
        }
        TEmissorNFe *emissor = nullptr;
        // Caught apart from the outer handler, so the factory's message is shown without the
        // method name in front.
        try {
            emissor = TEmissorNFeFactory::GetEmissorNFe(tipo, *m_aidfs->Connection(), toEmissao);
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
            return;
        }
        if (!emissor) {
            ShowMessageBox(QStringLiteral("Nenhum emissor de NFe está configurado."), windowTitle(), MsgFlags::Error);
            return;
        }
        // The series is stored as text: "001" becomes 1, and a text that is no number becomes 0.
        const int serie = m_aidfs->FieldByName(QStringLiteral("serie"))->AsString().trimmed().toInt();
        const TReturnBoolean r = emissor->InutilizarSequencia(CNPJSemPontuacao(Empresa.CNPJ), justificativa, modelo,
                                                              serie, int(inicio), int(fim));
        // On a refusal the last number stays as it was, so the same range can be tried again.
        if (r.HasError) {
            lblStatus->setText(r.Mensage);
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        // The last number is raised, never lowered. With 120 stored, voiding 121 to 125 moves it
        // to 125, while voiding 100 to 105 leaves 120.
        const qint64 ultimo = m_aidfs->FieldByName(QStringLiteral("ultimoNumero"))->AsInt64();
        if (fim > ultimo) {
            const QString motivo = gravarUltimoNumero(fim);
            // The voiding cannot be undone from here, so a failed write is reported with the range
            // and the reason instead of passing as success. The second marker appears twice in the
            // text and one arg fills both.
            if (!motivo.isEmpty()) {
                // The authority holds the range as voided: the series must be corrected by hand.
                const QString texto =
                    QStringLiteral("A sequência %1 a %2 foi inutilizada na SEFAZ, mas o último número (%2) não foi "
                                   "gravado na série. Corrija o último número da série.\r%3")
                        .arg(inicio)
                        .arg(fim)
                        .arg(motivo);
                lblStatus->setText(texto);
                ShowMessageBox(texto, windowTitle(), MsgFlags::Error);
                return;
            }
            edtUltimoNumero->setText(QString::number(fim));
        }
        lblStatus->setText(QStringLiteral("Inutilizado com Sucesso"));
    } catch (const std::exception &e) {
        ShowMessageBox(QStringLiteral("TfrmInutilizacaoNFe.BtnInutilizarClick\r") + QString::fromUtf8(e.what()),
                       windowTitle(), MsgFlags::Error);
    }
}
