#include "finance/ui/UfchLivroCaixa.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/RegrasLivroCaixa.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CadastrosFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QPushButton>
#include <utility>

namespace {

TComboBoxEx2 *UfchLivroCaixa_Lista(QWidget *pai, const char *nome)
{
    auto *c = new TComboBoxEx2(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetAutoDrop(false);
    return c;
}

QVariant UfchLivroCaixa_Valor(const TDataSet *q, const char *campo)
{
    const TField *f = q && q->Active() ? q->FindField(QLatin1String(campo)) : nullptr;
    return f && !f->IsNull() ? f->Value() : QVariant();
}

// Selects the item of the row's code; the first item when none matches.
void UfchLivroCaixa_Escolher(TComboBoxEx2 *c, const QVariant &codigo)
{
    c->SetIndexByCode(codigo, c->count() > 0 ? 0 : -1);
    if (c->currentIndex() < 0 && c->count() > 0) {
        c->setCurrentIndex(0);
    }
}

bool UfchLivroCaixa_Informar(const QString &texto, const QString &caption, QWidget *controle)
{
    ShowMessageBox(texto, caption, MsgFlags::Information);
    if (controle) {
        controle->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

} // namespace

TfchLivroCaixa::TfchLivroCaixa()
{
    setWindowTitle(QStringLiteral("Detalhamento"));
    TDataSet *q = DM1 ? DM1->zqLivroCaixa : nullptr;
    SetZQMestre(q, QStringLiteral("idLivroCaixa"));

    docGerador = AddDBEdit(QStringLiteral("docGerador"), QStringLiteral("Doc. Gerador"), QStringLiteral("docGerador"));
    docGerador->SetReadOnlyEx(true);
    nomeCaixa = AddDBEdit(QStringLiteral("nomeCaixa"), QStringLiteral("Caixa"), QStringLiteral("nomeCaixa"), 2);
    nomeCaixa->SetReadOnlyEx(true);
    dtLancamento = new TDBDateEditEx(Campos);
    dtLancamento->setObjectName(QStringLiteral("dtLancamento"));
    dtLancamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    dtLancamento->SetField(DataSetFieldBinding(q, QStringLiteral("dtLancamento")));
    AddCampo(QStringLiteral("Dt. Lançamento"), dtLancamento);
    valor = AddDBEdit(QStringLiteral("valor"), QStringLiteral("Valor"), QStringLiteral("valor"));
    valor->SetDecimais(2);
    historico = AddDBEdit(QStringLiteral("historico"), QStringLiteral("Histórico"), QStringLiteral("historico"), 4);
    cbTipoPg = UfchLivroCaixa_Lista(Campos, "cbTipoPg");
    AddCampo(QStringLiteral("Tipo Pagamento"), cbTipoPg);
    cbContaCaixa = UfchLivroCaixa_Lista(Campos, "cbContaCaixa");
    AddCampo(QStringLiteral("Conta Caixa"), cbContaCaixa, 2);
    dtCadastro = AddDBEdit(QStringLiteral("dtCadastro"), QStringLiteral("Dt. Cadastro"), QStringLiteral("dtCadastro"));
    dtCadastro->SetReadOnlyEx(true);
    DBRadioGroup1 = new TDBRadioGroupEx(Campos);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setTitle(QStringLiteral("Tipo"));
    DBRadioGroup1->AddItem(QStringLiteral("Crédito"), QStringLiteral("C"));
    DBRadioGroup1->AddItem(QStringLiteral("Débito"), QStringLiteral("D"));
    DBRadioGroup1->SetField(DataSetFieldBinding(q, QStringLiteral("tipo")));
    AddCampo(QString(), DBRadioGroup1);
    cbCaixa = UfchLivroCaixa_Lista(Campos, "cbCaixa");
    AddCampo(QStringLiteral("Caixa"), cbCaixa);
    dbeLeitura = AddDBEdit(QStringLiteral("dbeLeitura"), QStringLiteral("Leitura"), QStringLiteral("leitura"));
    dbeLeitura->SetDecimais(3);

    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchLivroCaixa::BtnOkClick);
    DefinirAcao(BtnOk, [this] { BtnOkClick(); });
}

void TfchLivroCaixa::FormCreate()
{
    TfchBase::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !DM1 || !DM1->ZConnection) {
            return;
        }
        cbTipoPg->SetItems(GetListaTipoPg());
        UfchLivroCaixa_Escolher(cbTipoPg, UfchLivroCaixa_Valor(q, "codTipoPg"));
        QStringList caixas = GetListaCaixas(IdOperadorLogado);
        if (caixas.size() > 1) {
            caixas.removeFirst();
        }
        cbCaixa->SetItems(caixas);
        UfchLivroCaixa_Escolher(cbCaixa, UfchLivroCaixa_Valor(q, "idCaixa"));
        {
            // Choosing the row's own account reads no reading.
            const QSignalBlocker b(cbContaCaixa);
            cbContaCaixa->SetItems(GetListaContasCaixa(QString(), 0, *DM1->ZConnection));
            UfchLivroCaixa_Escolher(cbContaCaixa, UfchLivroCaixa_Valor(q, "codContasCaixa"));
        }
        if (editando()) {
            datasSeNulas();
        }
        if (q->State() == TDataSetState::dsInsert) {
            DBRadioGroup1->SetItemIndex(-1);
        }
        connect(cbContaCaixa, &QComboBox::currentIndexChanged, this,
                [this] { Guard("cbContaCaixaChange", [this] { cbContaCaixaChange(); }); });
        connect(DBRadioGroup1, &TRadioGroupEx::ItemClicked, this,
                [this] { Guard("DBRadioGroup1Change", [this] { DBRadioGroup1Change(); }); });
    });
}

bool TfchLivroCaixa::editando() const
{
    const TDataSet *q = ZQMestre();
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

void TfchLivroCaixa::datasSeNulas()
{
    TDataSet *q = ZQMestre();
    for (const char *campo : {"dtLancamento", "dtCadastro"}) {
        TField *f = q->FieldByName(QLatin1String(campo));
        if (f->IsNull()) {
            f->SetAsDateTime(QDateTime::currentDateTime());
        }
    }
}

void TfchLivroCaixa::DBRadioGroup1Change()
{
    const QString tipo = DBRadioGroup1->IndexByValue().toString();
    if (tipo != QLatin1String("C") && tipo != QLatin1String("D")) {
        return;
    }
    const QString atual = CadastrosFinanceiro_Chave(cbContaCaixa);
    const QSignalBlocker b(cbContaCaixa);
    cbContaCaixa->SetItems(GetListaContasCaixa(tipo, 0, *DM1->ZConnection));
    cbContaCaixa->SetIndexByCode(atual, -1);
}

void TfchLivroCaixa::cbContaCaixaChange()
{
    TDataSet *q = ZQMestre();
    const QString conta = CadastrosFinanceiro_Chave(cbContaCaixa);
    if (!q || !q->Connection() || conta.isEmpty()) {
        return;
    }
    const Currency ultima = RegrasLivroCaixa::UltimaLeitura(*q->Connection(), conta);
    TField *leitura = q->FieldByName(QStringLiteral("leitura"));
    if (editando() && Currency::fromSql(leitura->AsString()) == Currency()) {
        leitura->SetValue(ultima.toSql());
    }
}

void TfchLivroCaixa::BtnOkClick()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!editando()) {
            valido = true;
            return;
        }
        const QString caption = windowTitle();
        if (q->FieldByName(QStringLiteral("tipo"))->AsString().trimmed().isEmpty()) {
            UfchLivroCaixa_Informar(QStringLiteral("Selecione um tipo de pagamento."), caption, cbTipoPg);
            return;
        }
        const QString conta = CadastrosFinanceiro_Chave(cbContaCaixa);
        if (conta.isEmpty()) {
            UfchLivroCaixa_Informar(QStringLiteral("Selecione uma conta do caixa."), caption, cbContaCaixa);
            return;
        }
        const QString caixa = CadastrosFinanceiro_Chave(cbCaixa);
        if (caixa.isEmpty()) {
            UfchLivroCaixa_Informar(QStringLiteral("Selecione um caixa."), caption, cbCaixa);
            return;
        }
        // The amount is kept at two decimals, rounded once; the kind gives the sign.
        TField *fValor = q->FieldByName(QStringLiteral("valor"));
        const Currency v = Currency::fromSql(fValor->AsString());
        if (v < Currency()) {
            CadastrosFinanceiro_Recusar(QStringLiteral("O valor não pode ser negativo."), caption, valor);
            return;
        }
        if (!TControleCaixa::GetInstance(q->Connection())->VerificarCaixa(caixa.toInt(), -1, true)) {
            return;
        }
        const QDateTime lancamento = q->FieldByName(QStringLiteral("dtLancamento"))->AsDateTime();
        const QString pergunta = RegrasLivroCaixa::PerguntaData(lancamento.date(), QDate::currentDate());
        if (!pergunta.isEmpty() && ShowMessageBox(pergunta, caption, MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        bool ok = false;
        const int operador = IdOperadorLogado.trimmed().toInt(&ok);
        q->FieldByName(QStringLiteral("caixa"))->SetValue(ok ? operador : 0);
        q->FieldByName(QStringLiteral("idCaixa"))->SetValue(caixa.toInt());
        CadastrosFinanceiro_Gravar(q, QStringLiteral("codTipoPg"), CadastrosFinanceiro_Chave(cbTipoPg));
        q->FieldByName(QStringLiteral("codContasCaixa"))->SetValue(conta);
        fValor->SetValue(RegrasLivroCaixa::ValorLancado(v).toSql());
        valido = true;
    });
    if (!valido) {
        return;
    }
    m_recusaCaixa.clear();
    TfchBase::BtnOkClick();
    if (!m_recusaCaixa.isEmpty()) {
        TControleCaixa::MostrarRecusaCaixa(std::exchange(m_recusaCaixa, QString()));
        return;
    }
    Guard("BtnOkClick", [this] {
        TDataSet *q = ZQMestre();
        if (q && q->State() == TDataSetState::dsInsert) {
            datasSeNulas();
        }
    });
}

bool TfchLivroCaixa::PostarJunto()
{
    // After the question on the date, inside the write: another workstation may have closed the
    // register since the check above.
    TDataSet *q = ZQMestre();
    m_recusaCaixa = TControleCaixa::GetInstance(q->Connection())
                        ->RecusaCaixaTravado(q->FieldByName(QStringLiteral("idCaixa"))->AsInteger());
    return m_recusaCaixa.isEmpty();
}

bool TfchLivroCaixa::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && !FocoEm(focused, {"TComboBoxEx2"}) && !FocoEmEditorComposto(focused)) {
        BtnOkClick();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
