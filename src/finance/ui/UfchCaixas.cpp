#include "finance/ui/UfchCaixas.h"

#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UValidadores.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/ui/CadastrosFinanceiro.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

TDataSet *UfchCaixas_Query()
{
    return DM1 ? DM1->zqCaixas : nullptr;
}

// The CNPJ edit: typed through the mask, written to the field as shown (punctuation included),
// nothing when no character was typed.
class UfchCaixas_EditCNPJ : public TDBEditEx
{
public:
    using TDBEditEx::TDBEditEx;

protected:
    void LeavingControl() override
    {
        IFieldBinding *f = Field();
        if (!f || !f->isEditing() || f->isReadOnly()) {
            return;
        }
        const QString t = text().toUpper();
        bool algum = false;
        for (const QChar c : t) {
            algum = algum || c.isLetterOrNumber();
        }
        try {
            f->setValue(algum ? t : QString());
        } catch (...) {
            // The control ignores a field that refuses a value.
        }
    }
};

// The characters of the CNPJ without its punctuation.
QString UfchCaixas_SemMascara(const QString &cnpj)
{
    QString r;
    for (const QChar c : cnpj) {
        if (c.isLetterOrNumber()) {
            r += c.toUpper();
        }
    }
    return r;
}

} // namespace

const QStringList &TfchCaixas::Bancos()
{
    static const QStringList l = {QStringLiteral("[001] Banco do Brasil"), QStringLiteral("[004] Banco do Nordeste"),
                                  QStringLiteral("[237] Bradesco"),        QStringLiteral("[104] Caixa Econômica"),
                                  QStringLiteral("[399] HSBC"),            QStringLiteral("[341] Itau"),
                                  QStringLiteral("[033] Santander"),       QStringLiteral("[748] Sicred")};
    return l;
}

const QStringList &TfchCaixas::Tipos()
{
    static const QStringList l = {QStringLiteral("[C] Caixa Físico"), QStringLiteral("[B] Banco")};
    return l;
}

const QStringList &TfchCaixas::Layouts()
{
    static const QStringList l = {QStringLiteral("[0] SICOB"), QStringLiteral("[1] SIGCB")};
    return l;
}

const QStringList &TfchCaixas::Aceites()
{
    static const QStringList l = {QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")};
    return l;
}

QString TfchCaixas::MascaraCNPJ()
{
    return QStringLiteral(">NN.NNN.NNN/NNNN-99;_");
}

void TfchCaixas::Rotular(TDataSet *query)
{
    CadastrosFinanceiro_Rotular(
        query, {{QStringLiteral("idCaixa"), QStringLiteral("ID")},
                {QStringLiteral("tipo"), QStringLiteral("Tipo")},
                {QStringLiteral("descricao"), QStringLiteral("Descrição")},
                {QStringLiteral("razaoSocial"), QStringLiteral("Cedente")},
                {QStringLiteral("agencia"), QStringLiteral("Agência")},
                {QStringLiteral("conta"), QStringLiteral("Conta")},
                {QStringLiteral("convenio"), QStringLiteral("Convênio")},
                {QStringLiteral("codigoCedente"), QStringLiteral("Cód. Cedente")},
                {QStringLiteral("carteira"), QStringLiteral("Carteira")},
                {QStringLiteral("modalidade"), QStringLiteral("Modalidade")},
                {QStringLiteral("aceite"), QStringLiteral("Aceite")},
                {QStringLiteral("vCusto"), QStringLiteral("Custo")},
                {QStringLiteral("obsDoBoleto"), QStringLiteral("OBS")},
                {QStringLiteral("codBanco"), QStringLiteral("Banco")},
                {QStringLiteral("layout"), QStringLiteral("Layout")},
                {QStringLiteral("cnpj"), QStringLiteral("CNPJ")},
                {QStringLiteral("codCidade"), QStringLiteral("Cod. Cidade")},
                {QStringLiteral("uf"), QStringLiteral("UF")},
                {QStringLiteral("cidade"), QStringLiteral("Cidade")},
                {QStringLiteral("bairro"), QStringLiteral("Bairro")},
                {QStringLiteral("logradouro"), QStringLiteral("Logradouro")},
                {QStringLiteral("numero"), QStringLiteral("Número")}});
    if (TField *f = query ? query->FindField(QStringLiteral("cnpj")) : nullptr) {
        f->EditMask = MascaraCNPJ();
    }
}

TfchCaixas::TfchCaixas()
{
    setWindowTitle(QStringLiteral("Ficha de Caixas"));
    TDataSet *q = UfchCaixas_Query();
    SetZQMestre(q, QStringLiteral("idCaixa"));
    Rotular(q);

    descricao = AddDBEdit(QStringLiteral("descricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 3);
    cbTipo = new TComboBoxEx2(Campos);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    AddCampo(QStringLiteral("Tipo"), cbTipo);

    gbBanco = new QGroupBox(QStringLiteral("Dados do Banco"), Campos);
    gbBanco->setObjectName(QStringLiteral("gbBanco"));
    auto *g = new QGridLayout(gbBanco);
    int pos = 0;
    const auto colocar = [g, &pos](QWidget *rotulo, QWidget *controle, int span) {
        if (pos % 4 + span > 4) {
            pos += 4 - pos % 4;
        }
        const int linha = pos / 4 * 2;
        const int coluna = pos % 4;
        if (rotulo) {
            g->addWidget(rotulo, linha, coluna, 1, span);
        }
        g->addWidget(controle, linha + 1, coluna, 1, span);
        pos += span;
    };
    const auto edit = [this, q, &colocar](const char *campo, const QString &rotulo, int span) {
        auto *e = new TDBEditEx(gbBanco);
        e->setObjectName(QLatin1String(campo));
        e->SetField(DataSetFieldBinding(q, QLatin1String(campo)));
        colocar(new QLabel(rotulo, gbBanco), e, span);
        return e;
    };
    cbBanco = new TComboBoxEx2(gbBanco);
    cbBanco->setObjectName(QStringLiteral("cbBanco"));
    colocar(new QLabel(QStringLiteral("Banco"), gbBanco), cbBanco, 2);
    lLayout = new QLabel(QStringLiteral("Layout"), gbBanco);
    lLayout->setObjectName(QStringLiteral("lLayout"));
    cbLayout = new TComboBoxEx2(gbBanco);
    cbLayout->setObjectName(QStringLiteral("cbLayout"));
    colocar(lLayout, cbLayout, 1);
    agencia = edit("agencia", QStringLiteral("Agência"), 1);
    conta = edit("conta", QStringLiteral("Conta"), 1);
    codigoCedente = edit("codigoCedente", QStringLiteral("Cod. Cedente"), 1);
    convenio = edit("convenio", QStringLiteral("Convênio"), 1);
    carteira = edit("carteira", QStringLiteral("Carteira"), 1);
    modalidade = edit("modalidade", QStringLiteral("Modalidade"), 1);
    cbAceite = new TComboBoxEx2(gbBanco);
    cbAceite->setObjectName(QStringLiteral("cbAceite"));
    colocar(new QLabel(QStringLiteral("Aceite"), gbBanco), cbAceite, 1);
    vCusto = edit("vCusto", QStringLiteral("Custo"), 1);
    razaoSocial = edit("razaoSocial", QStringLiteral("Cedente"), 3);
    cnpj = new UfchCaixas_EditCNPJ(gbBanco);
    cnpj->setObjectName(QStringLiteral("cnpj"));
    cnpj->setInputMask(MascaraCNPJ());
    cnpj->SetField(DataSetFieldBinding(q, QStringLiteral("cnpj")));
    colocar(new QLabel(QStringLiteral("CNPJ"), gbBanco), cnpj, 1);
    uf = edit("uf", QStringLiteral("UF"), 1);
    uf->SetReadOnlyEx(true);
    cidade = edit("cidade", QStringLiteral("Cidade"), 2);
    cidade->SetReadOnlyEx(true);
    btnCidade = new QPushButton(QStringLiteral(". . ."), gbBanco);
    btnCidade->setObjectName(QStringLiteral("btnCidade"));
    colocar(nullptr, btnCidade, 1);
    bairro = edit("bairro", QStringLiteral("Bairro"), 2);
    logradouro = edit("logradouro", QStringLiteral("Logradouro"), 3);
    numero = edit("numero", QStringLiteral("Número"), 1);
    obsDoBoleto = new QPlainTextEdit(gbBanco);
    obsDoBoleto->setObjectName(QStringLiteral("obsDoBoleto"));
    colocar(new QLabel(QStringLiteral("OBS"), gbBanco), obsDoBoleto, 4);
    AddCampo(QString(), gbBanco, 4);

    cbTipo->SetItems(Tipos());
    cbBanco->SetItems(Bancos());
    cbLayout->SetItems(Layouts());
    cbAceite->SetItems(Aceites());

    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchCaixas::BtnOkClick);
    DefinirAcao(BtnOk, [this] { BtnOkClick(); });
    connect(btnCidade, &QPushButton::clicked, this, &TfchCaixas::btnCidadeClick);
}

void TfchCaixas::FormCreate()
{
    TfchBase::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        const auto valor = [q](const char *campo) {
            const TField *f = q && q->Active() ? q->FindField(QLatin1String(campo)) : nullptr;
            return f && !f->IsNull() ? f->Value() : QVariant();
        };
        cbTipo->SetIndexByCode(valor("tipo"), 0);
        cbBanco->SetIndexByCode(valor("codBanco"), 0);
        cbLayout->SetIndexByCode(valor("layout"), -1);
        cbAceite->SetIndexByCode(valor("aceite"), 0);
        const QVariant obs = valor("obsDoBoleto");
        obsDoBoleto->setPlainText(obs.isNull() ? QString() : obs.toString());
        gbBanco->setVisible(cbTipo->currentIndex() != 0);
        cbBancoChange();
        connect(cbTipo, &QComboBox::currentIndexChanged, this, &TfchCaixas::cbTipoChange);
        connect(cbBanco, &QComboBox::currentIndexChanged, this, &TfchCaixas::cbBancoChange);
    });
}

void TfchCaixas::cbTipoChange()
{
    gbBanco->setVisible(cbTipo->currentIndex() != 0);
}

void TfchCaixas::cbBancoChange()
{
    const bool caixa = CadastrosFinanceiro_Chave(cbBanco) == QLatin1String("104");
    cbLayout->setVisible(caixa);
    lLayout->setVisible(caixa);
    if (caixa) {
        cbLayout->SetIndexByCode(1, 1);
    }
    cbLayout->setEnabled(!caixa);
}

void TfchCaixas::btnCidadeClick()
{
    Guard("btnCidadeClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() ||
            (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert)) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
        busca.zrqAuxiliar->SetSQL(
            {QStringLiteral("SELECT uf AS `UF`, cidade AS `Cidade`, codCidade AS `Cod. Cidade`"),
             QStringLiteral("FROM cidades"),
             QStringLiteral("WHERE (uf LIKE '%%' OR cidade LIKE '%%' OR codCidade LIKE '%%')"),
             QStringLiteral("ORDER BY uf, cidade")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
            return;
        }
        q->FieldByName(QStringLiteral("codCidade"))->SetValue(d->FieldByName(QStringLiteral("Cod. Cidade"))->Value());
        q->FieldByName(QStringLiteral("uf"))->SetValue(d->FieldByName(QStringLiteral("UF"))->Value());
        q->FieldByName(QStringLiteral("cidade"))->SetValue(d->FieldByName(QStringLiteral("Cidade"))->Value());
    });
}

void TfchCaixas::BtnOkClick()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        // Leaving the control being typed in writes it into the row.
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert) {
            valido = true;
            return;
        }
        const TField *d = q->FindField(QStringLiteral("descricao"));
        if (!d || d->IsNull() || d->AsString().trimmed().isEmpty()) {
            CadastrosFinanceiro_Recusar(QStringLiteral("Informe a descrição."), windowTitle(), descricao);
            return;
        }
        // A CNPJ with letters is the alphanumeric one: it must be whole and valid; a CNPJ of
        // digits is kept as typed.
        const TField *c = q->FindField(QStringLiteral("cnpj"));
        const QString bruto = c && !c->IsNull() ? UfchCaixas_SemMascara(c->AsString()) : QString();
        bool letras = false;
        for (const QChar ch : bruto) {
            letras = letras || ch.isLetter();
        }
        if (letras && !IsValidCNPJ(bruto)) {
            CadastrosFinanceiro_Recusar(QStringLiteral("CNPJ inválido."), windowTitle(), cnpj);
            return;
        }
        CadastrosFinanceiro_Gravar(q, QStringLiteral("tipo"), CadastrosFinanceiro_Chave(cbTipo));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("codBanco"), CadastrosFinanceiro_Chave(cbBanco));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("layout"), CadastrosFinanceiro_Chave(cbLayout));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("aceite"), CadastrosFinanceiro_Chave(cbAceite));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("obsDoBoleto"), obsDoBoleto->toPlainText());
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}

bool TfchCaixas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && focused != obsDoBoleto && !FocoEm(focused, {"TComboBoxEx2"})) {
        BtnOkClick();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
