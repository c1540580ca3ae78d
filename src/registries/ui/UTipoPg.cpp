/*
 * Both classes work on one shared data set, DM1->zqTipoPg. The editors are tied to its fields by
 * name, but the three combos are not: FormShow turns the row's values into selections, and Validar
 * turns the selections back into row values. A choice made in a combo therefore reaches the row
 * only when Validar runs. The financing companies are read again each time the record screen is
 * shown.
 */
#include "registries/ui/UTipoPg.h"

#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

#include <memory>

namespace {

// These pairs of field name and caption give the list its columns and the record screen its field
// labels, so a caption changed here changes in both.
QList<TColunaCatalogo> UTipoPg_Colunas()
{
    return {{QStringLiteral("codTipoPg"), QStringLiteral("Cód. Tipo Pag.")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")},
            {QStringLiteral("Nome"), QStringLiteral("Financeira")},
            {QStringLiteral("parcelado"), QStringLiteral("Parcelado")},
            {QStringLiteral("taxa"), QStringLiteral("Taxa")}};
}

// Null while there is no data module; UTipoPg_NomeSomenteLeitura and CarregarFinanceiras test for
// that before using the data set.
TDataSet *UTipoPg_Query()
{
    return DM1 ? DM1->zqTipoPg : nullptr;
}

// Has no bracketed code and must stay the first entry of the combo, because Validar reads index 0
// as "no company".
const QString UTipoPg_SemFinanceira = QStringLiteral("Sem Financeira");

TComboBoxEx2 *UTipoPg_Combo(QWidget *pai, const char *nome)
{
    auto *c = new TComboBoxEx2(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetAutoDrop(false);
    return c;
}

// The company's name the list shows is the joined one: the record screen never writes it.
void UTipoPg_NomeSomenteLeitura(TDataSet *q)
{
    // FindField is used with a test, so a query without the joined column is simply left as it is.
    if (TField *f = q ? q->FindField(QStringLiteral("Nome")) : nullptr) {
        f->ReadOnly = true;
    }
}

} // namespace

// The payment means of the authority's table, by code.
QStringList ItensTPag()
{
    // Each entry must keep the form "[nn] text": Validar stores the bracketed digits as a number
    // and FormShow looks them up again with two digits. "[01] Dinheiro" has to stay first, since
    // index 0 is what an empty code shows.
    return {QStringLiteral("[01] Dinheiro"),
            QStringLiteral("[02] Cheque"),
            QStringLiteral("[03] Cartão de Crédito"),
            QStringLiteral("[04] Cartão de Débito"),
            QStringLiteral("[05] Crédito Loja"),
            QStringLiteral("[10] Vale Alimentação"),
            QStringLiteral("[11] Vale Refeição"),
            QStringLiteral("[12] Vale Presente"),
            QStringLiteral("[13] Vale Combustível"),
            QStringLiteral("[15] Boleto Bancário"),
            QStringLiteral("[16] Depósito Bancário"),
            QStringLiteral("[17] PIX Dinâmico"),
            QStringLiteral("[18] Transferência Bancária, Carteira Digital"),
            QStringLiteral("[19] Programa de Fidelidade, Cashback, Crédito Virtual"),
            QStringLiteral("[20] PIX Estático"),
            QStringLiteral("[21] Crédito em Loja"),
            QStringLiteral("[22] Pagamento Eletrônico não Informado"),
            QStringLiteral("[99] Outros")};
}

TlstTipoPg::TlstTipoPg()
    : TlstCatalogo(QStringLiteral("Lista de Formas de Pagamento"), UTipoPg_Query(), QStringLiteral("tipo_pg"),
                   QStringLiteral("codTipoPg"), UTipoPg_Colunas())
{
    // The search runs on the table alone: its code and its description.
    m_colunasBusca = {{QStringLiteral("codTipoPg"), QStringLiteral("Cód. Tipo Pag.")},
                      {QStringLiteral("descricao"), QStringLiteral("Descrição")}};
    // Both constructors mark the field, so it is read-only whichever of the two screens is built
    // first.
    UTipoPg_NomeSomenteLeitura(ZQMestre());
    Ficha = TFormClass::Of<TfchTipoPg>();
}

TfchTipoPg::TfchTipoPg()
    : TfchCatalogo(QStringLiteral("Ficha de Formas de Pgto."), UTipoPg_Query(), QStringLiteral("idTipoPg"))
{
    TDataSet *q = ZQMestre();
    RotularCampos(q, UTipoPg_Colunas());
    UTipoPg_NomeSomenteLeitura(q);
    edtCodTipoPg = AddDBEdit(QStringLiteral("edtCodTipoPg"), QStringLiteral("Cód. Pgto."), QStringLiteral("codTipoPg"));
    edtDescricao = AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 3);
    cbFinanceira = UTipoPg_Combo(Campos, "cbFinanceira");
    AddCampo(QStringLiteral("Financeira"), cbFinanceira, 2);
    cbParcelado = UTipoPg_Combo(Campos, "cbParcelado");
    // The order matters: FormShow and Validar select "[N] NÃO" by its index, 1.
    cbParcelado->SetItems({QStringLiteral("[S] SIM"), QStringLiteral("[N] NÃO")});
    AddCampo(QStringLiteral("Parcelado"), cbParcelado);
    edtTaxa = AddDBEdit(QStringLiteral("edtTaxa"), QStringLiteral("Taxa"), QStringLiteral("taxa"));
    edtTaxa->SetDecimais(2);
    edtTaxa->SetMinValue(0);
    edtTaxa->SetMaxValue(999.99);
    cbTPag = UTipoPg_Combo(Campos, "cbTPag");
    cbTPag->SetItems(ItensTPag());
    AddCampo(QStringLiteral("Pag. NFCe/CFe"), cbTPag, 2);
}

// Rebuilds the combo from the people marked as financing companies, then selects the one in the
// row's idPessoa. Without a connection the list holds "Sem Financeira" alone.
void TfchTipoPg::CarregarFinanceiras()
{
    QStringList itens{UTipoPg_SemFinanceira};
    TDataSet *q = ZQMestre();
    if (q && q->Connection()) {
        // A local data set on the same connection leaves the shared one's position and edit state
        // untouched.
        TDataSet f(q->Connection());
        f.SetSQL(QStringList{QStringLiteral("SELECT idPessoa, razaoSocial"), QStringLiteral("FROM pessoas"),
                             QStringLiteral("WHERE tpFinanceira = 'S'"), QStringLiteral("ORDER BY idPessoa")});
        f.Open();
        for (f.First(); !f.Eof(); f.Next()) {
            // Gives entries such as "[12] Name", from which Validar takes the 12 back as idPessoa.
            itens << QLatin1Char('[') + f.FieldByName(QStringLiteral("idPessoa"))->AsString() + QStringLiteral("] ") +
                         f.FieldByName(QStringLiteral("razaoSocial"))->AsString();
        }
    }
    cbFinanceira->SetItems(itens);
    const QString id = Valor(QStringLiteral("idPessoa"));
    // An empty idPessoa selects entry 0, "Sem Financeira"; qMax turns a negative search result
    // into that same entry.
    cbFinanceira->SetItemIndex(id.isEmpty() ? 0 : qMax(0, IndexOfBracketCode(itens, id, 0, false)));
}

void TfchTipoPg::FormShow()
{
    TfchCatalogo::FormShow();
    CarregarFinanceiras();
    const QString parcelado = Valor(QStringLiteral("parcelado"));
    // A row without a value, such as a new one, starts as "[N] NÃO".
    cbParcelado->SetItemIndex(parcelado.isEmpty() ? 1 : qMax(0, IndexOfBracketCode(cbParcelado->Items(), parcelado, 1, false)));
    const QString tPag = Valor(QStringLiteral("tPag"));
    bool ok = false;
    const int codigo = tPag.toInt(&ok);
    // The row holds the code as a number while the list has two digits, so 3 becomes "03" to match
    // "[03] Cartão de Crédito". Text that is not a number leaves the key empty and selects entry
    // 0.
    const QString chave = ok ? QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')) : QString();
    cbTPag->SetItemIndex(chave.isEmpty() ? 0 : qMax(0, IndexOfBracketCode(cbTPag->Items(), chave, 0, false)));
}

// Besides checking, this writes the combos' choices into the row. The code and description are
// checked before anything is written; the check for "[99] Outros" comes after idPessoa and
// parcelado have been set.
bool TfchTipoPg::Validar()
{
    if (Valor(QStringLiteral("codTipoPg")).isEmpty()) {
        return Recusar(QStringLiteral("Informe o Cód. Pgto."), edtCodTipoPg);
    }
    if (Valor(QStringLiteral("descricao")).isEmpty()) {
        return Recusar(QStringLiteral("Informe a Descrição."), edtDescricao);
    }
    TDataSet *q = ZQMestre();
    // Index 0 is "Sem Financeira" and -1 is no selection; both give the empty text that leads to
    // clearing the company below.
    const QString financeira =
        cbFinanceira->currentIndex() <= 0 ? QString() : BracketCode(cbFinanceira->currentText()).trimmed();
    if (financeira.isEmpty()) {
        // Without a financing company nothing is withheld and nothing is paid in instalments.
        q->FieldByName(QStringLiteral("idPessoa"))->Clear();
        q->FieldByName(QStringLiteral("taxa"))->SetValue(0);
        // Must come before parcelado is read from the combo below: that is how the row gets N,
        // even if "[S] SIM" was chosen.
        cbParcelado->SetItemIndex(1);
    } else {
        q->FieldByName(QStringLiteral("idPessoa"))->SetValue(financeira.toInt());
    }
    const QString parcelado = cbParcelado->currentIndex() < 0 ? QStringLiteral("N")
                                                               : BracketCode(cbParcelado->currentText()).trimmed();
    q->FieldByName(QStringLiteral("parcelado"))->SetValue(parcelado);
    // "[03] Cartão de Crédito" gives 3; no selection gives 1, the code of the list's first entry.
    const int tPag = cbTPag->currentIndex() < 0 ? 1 : BracketCode(cbTPag->currentText()).trimmed().toInt();
    // "Outros" goes on the NF-e and the NFC-e with the type's description in xPag, 2 to 60
    // characters (NT 2020.006, field YA02a; without it the authority refuses the note, 441).
    if (tPag == 99 && Valor(QStringLiteral("descricao")).simplified().size() < 2) {
        // simplified() trims the ends and collapses inner blanks, so a description of one letter
        // padded with spaces counts as one character and is refused.
        return Recusar(QStringLiteral("A forma de pagamento \"[99] Outros\" leva a sua descrição na NF-e e na NFC-e: "
                                      "informe uma descrição de pelo menos 2 caracteres."),
                       edtDescricao);
    }
    q->FieldByName(QStringLiteral("tPag"))->SetValue(tPag);
    return true;
}
