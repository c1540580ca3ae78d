#include "petshop/ui/uFchRap.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/ui/uFchPets.h"
#include "shell/UUserControl.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

using DtoItensVendas::TItemVendaDto;
using DtoItensVendas::TStatus;

namespace {

// A caption above a control, as one layout item that can be hidden as a whole.
QWidget *FchRap_Item(QWidget *parent, const QString &nome, const QString &titulo, QWidget *controle,
                     QLabel **rotulo = nullptr)
{
    auto *w = new QWidget(parent);
    w->setObjectName(nome);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto *l = new QLabel(titulo, w);
    v->addWidget(l);
    controle->setParent(w);
    v->addWidget(controle);
    if (rotulo) {
        *rotulo = l;
    }
    return w;
}

TEditNumericEx *FchRap_Numero(const QString &nome, int decimais, bool somenteLeitura)
{
    auto *e = new TEditNumericEx;
    e->setObjectName(nome);
    e->SetDecimais(decimais);
    e->SetReadOnlyEx(somenteLeitura);
    return e;
}

Currency FchRap_Valor(const TEditNumericEx *e)
{
    return Currency::fromDouble(e->Value());
}

QString FchRap_Codificado(qint64 codigo, const QString &nome)
{
    return QLatin1Char('[') + QString::number(codigo) + QStringLiteral("] ") + nome;
}

const QString FchRap_FormatoHora = QStringLiteral("hh:mm:ss");

} // namespace

void RegistrarDireitosRap()
{
    const QString grupo = QStringLiteral("RAP");
    const char *const lista[][3] = {
        {"lstRap", "BtnAdd", "Adicionar"},
        {"lstRap", "BtnEdit", "Editar"},
        {"lstRap", "BtnDelete", "Apagar"},
        {"lstRap", "BtnPrint", "Imprimir"},
        {"lstRap", "btnComprovanteEntrega", "C. Entrega"},
        {"fmdRap", "BtnAdd", "Adicionar"},
        {"fmdRap", "BtnEdit", "Editar"},
        {"fmdRap", "BtnDelete", "Apagar"},
        {"fmdRap", "BtnOk", "Salvar"},
        {"fmdRap", "BtnPrint", "Imprimir"},
        {"fmdRap", "btnComprovanteEntrega", "C. Entrega"},
        {"fchRap", "BtnOk", "Salvar"},
    };
    for (const auto &d : lista) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromUtf8(d[2]), grupo});
    }
}

qint32 RapCodigo(const QLineEdit *aCampo)
{
    bool ok = false;
    const qint32 v = BracketCode(aCampo->text()).trimmed().toInt(&ok);
    return ok ? v : -1;
}

TfchRap::TfchRap(QWidget *parent) : TbaseFicha(parent)
{
    setWindowTitle(QStringLiteral("Item do RAP"));
    auto *conteudo = new QWidget(lgCabecalho);
    conteudo->setObjectName(QStringLiteral("lgItem"));
    auto *g = new QGridLayout(conteudo);
    g->setContentsMargins(0, 0, 0, 0);

    edtNumReg = new TEditEx;
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->SetReadOnlyEx(true);
    edtNumReg->setFocusPolicy(Qt::ClickFocus);
    edtPet = new TButtonEditEx;
    edtPet->setObjectName(QStringLiteral("edtPet"));
    edtPet->setReadOnly(true);
    edtProduto = new TButtonEditEx;
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setReadOnly(true);
    edtFuncionario = new TButtonEditEx;
    edtFuncionario->setObjectName(QStringLiteral("edtFuncionario"));
    edtFuncionario->setReadOnly(true);
    edtData = new TDateEditEx;
    edtData->setObjectName(QStringLiteral("edtData"));
    cbHora = new TComboBoxEx2;
    cbHora->setObjectName(QStringLiteral("cbHora"));
    cbHrEntrega = new TComboBoxEx2;
    cbHrEntrega->setObjectName(QStringLiteral("cbHrEntrega"));

    g->addWidget(FchRap_Item(conteudo, QStringLiteral("liNumReg"), QStringLiteral("Registro"), edtNumReg), 0, 0);
    g->addWidget(FchRap_Item(conteudo, QStringLiteral("liPet"), QStringLiteral("Pet"), edtPet), 0, 1, 1, 3);
    liProduto = FchRap_Item(conteudo, QStringLiteral("liProduto"), QStringLiteral("Produto"), edtProduto);
    g->addWidget(liProduto, 1, 0, 1, 4);
    liFuncionario = FchRap_Item(conteudo, QStringLiteral("liFuncionario"), QStringLiteral("Funcionário"),
                                edtFuncionario, &lblFuncionario);
    g->addWidget(liFuncionario, 2, 0, 1, 4);
    liData = FchRap_Item(conteudo, QStringLiteral("liData"), QStringLiteral("Data"), edtData);
    liHora = FchRap_Item(conteudo, QStringLiteral("liHora"), QStringLiteral("Hora"), cbHora);
    liHrEntrega = FchRap_Item(conteudo, QStringLiteral("liHrEntrega"), QStringLiteral("Hr. Entrega"), cbHrEntrega);
    g->addWidget(liData, 3, 0);
    g->addWidget(liHora, 3, 1);
    g->addWidget(liHrEntrega, 3, 2);

    edtValorUn = FchRap_Numero(QStringLiteral("edtValorUn"), 2, true);
    liValor = FchRap_Item(conteudo, QStringLiteral("liValor"), QStringLiteral("Valor Un"), edtValorUn, &lblValorUn);
    g->addWidget(liValor, 4, 0);

    lgValores = new QWidget(conteudo);
    lgValores->setObjectName(QStringLiteral("lgValores"));
    auto *hv = new QHBoxLayout(lgValores);
    hv->setContentsMargins(0, 0, 0, 0);
    edtQuantidade = FchRap_Numero(QStringLiteral("edtQuantidade"), 3, false);
    edtSubTotal = FchRap_Numero(QStringLiteral("edtSubTotal"), 2, true);
    edtValorDesconto = FchRap_Numero(QStringLiteral("edtValorDesconto"), 2, true);
    edtValorTotal = FchRap_Numero(QStringLiteral("edtValorTotal"), 2, true);
    hv->addWidget(FchRap_Item(lgValores, QStringLiteral("liQuantidade"), QStringLiteral("Quantidade"), edtQuantidade));
    hv->addWidget(FchRap_Item(lgValores, QStringLiteral("liSubTotal"), QStringLiteral("Subtotal"), edtSubTotal));
    hv->addWidget(
        FchRap_Item(lgValores, QStringLiteral("liValorDesconto"), QStringLiteral("V. Desconto"), edtValorDesconto));
    hv->addWidget(FchRap_Item(lgValores, QStringLiteral("liValorTotal"), QStringLiteral("Valor Total"), edtValorTotal));
    g->addWidget(lgValores, 5, 0, 1, 4);

    lgCalcao = new QWidget(conteudo);
    lgCalcao->setObjectName(QStringLiteral("lgCalcao"));
    auto *hc = new QHBoxLayout(lgCalcao);
    hc->setContentsMargins(0, 0, 0, 0);
    cbTipoPg = new TComboBoxEx2;
    cbTipoPg->setObjectName(QStringLiteral("cbTipoPg"));
    edtValorCalcao = FchRap_Numero(QStringLiteral("edtValorCalcao"), 2, false);
    liTipoPg = FchRap_Item(lgCalcao, QStringLiteral("liTipoPg"), QStringLiteral("Tipo de Pagamento"), cbTipoPg);
    liValorCalcao = FchRap_Item(lgCalcao, QStringLiteral("liValorCalcao"), QStringLiteral("V. Caução"), edtValorCalcao);
    hc->addWidget(liTipoPg, 2);
    hc->addWidget(liValorCalcao, 1);
    g->addWidget(lgCalcao, 6, 0, 1, 4);

    // The remarks travel with the item unchanged; their group is never shown.
    mObservacoes = new QPlainTextEdit(conteudo);
    mObservacoes->setObjectName(QStringLiteral("mObservacoes"));
    mObservacoes->hide();
    AddCampo(QString(), conteudo, 4);

    connect(edtPet, &TButtonEditEx::ButtonClick, this, &TfchRap::edtPetPropertiesButtonClick);
    connect(edtProduto, &TButtonEditEx::ButtonClick, this, &TfchRap::edtProdutoPropertiesButtonClick);
    connect(edtFuncionario, &TButtonEditEx::ButtonClick, this, &TfchRap::edtFuncionarioPropertiesButtonClick);
    connect(edtPet, &QLineEdit::returnPressed, this, &TfchRap::edtPetPropertiesButtonClick);
    connect(edtProduto, &QLineEdit::returnPressed, this, &TfchRap::edtProdutoPropertiesButtonClick);
    connect(edtFuncionario, &QLineEdit::returnPressed, this, &TfchRap::edtFuncionarioPropertiesButtonClick);
    connect(edtQuantidade, &QLineEdit::textEdited, this, [this] { Recalcular(); });
    connect(BtnOk, &QPushButton::clicked, this, &TfchRap::BtnOkClick);

    liHrEntrega->hide();
    // The hour lists: half-hour slots from the first to the last schedule hour.
    QTime primeiro =
        QTime::fromString(CfgText(*fConector, Cfg::InfoGeral_primeiroAgendamento).trimmed(), FchRap_FormatoHora);
    if (!primeiro.isValid()) {
        primeiro = QTime(8, 0);
    }
    QTime ultimo =
        QTime::fromString(CfgText(*fConector, Cfg::InfoGeral_ultimoAgendamento).trimmed(), FchRap_FormatoHora);
    if (!ultimo.isValid()) {
        ultimo = QTime(18, 0);
    }
    QStringList horas;
    // Counted in seconds of the day, so that a last slot near midnight does not wrap around.
    for (int s = primeiro.msecsSinceStartOfDay() / 1000; s <= ultimo.msecsSinceStartOfDay() / 1000; s += 1800) {
        horas << QLatin1Char('[') + QTime(0, 0).addSecs(s).toString(FchRap_FormatoHora) + QLatin1Char(']');
    }
    cbHora->SetItems(horas);
    cbHrEntrega->SetItems(QStringList{QStringLiteral("- Sem -")} + horas);
    cbTipoPg->SetItems(ListFromQuery(fConector->Db(),
                                     QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY codTipoPg"),
                                     QStringLiteral("codTipoPg"), false, QString(), QStringLiteral("descricao")));
}

void TfchRap::FormCreate()
{
    TbaseFicha::FormCreate();
}

bool TfchRap::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Enter in a search field runs its search, not Salvar.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && (focused == edtPet || focused == edtProduto || focused == edtFuncionario)) {
        return false;
    }
    return TbaseFicha::FormKeyDown(event, focused);
}

QTime TfchRap::HoraDe(const TComboBoxEx2 *combo)
{
    if (combo->currentIndex() < 0) {
        return QTime();
    }
    return QTime::fromString(BracketCode(combo->currentText()), FchRap_FormatoHora);
}

void TfchRap::SelecionarHora(TComboBoxEx2 *combo, const QTime &hora)
{
    const QString codigo = hora.toString(FchRap_FormatoHora);
    const int i = IndexOfBracketCode(combo->Items(), codigo, -1, false);
    combo->setCurrentIndex(i);
}

void TfchRap::Execute(qint32 aIdCliente, TObjLst<TItem> *aLista, TItem *aDto, bool aVendaAberta)
{
    if (!aLista) {
        throw EParamError(QStringLiteral("Informe a Lista"));
    }
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fIdCliente = aIdCliente;
    if (m_novo.get() != aDto) {
        m_novo.reset(aLista->Contains(aDto) ? nullptr : aDto);
    }
    fDto = aDto;
    fLista = aLista;
    TItem &d = *fDto;
    const bool armazenado = d.State() != TState::New && d.State() != TState::Insert;
    edtProduto->setEnabled(true);
    cbTipoPg->setEnabled(true);
    edtValorCalcao->setEnabled(true);
    QWidget *foco = edtPet;
    if (armazenado) {
        // A stored consultation or hospitalisation keeps its service and deposit.
        if (d.TipoProd.Value() == TTipoProd::Consulta || d.TipoProd.Value() == TTipoProd::Internacao) {
            edtProduto->setEnabled(false);
            cbTipoPg->setEnabled(false);
            edtValorCalcao->setEnabled(false);
        }
    } else {
        if (d.Agenda.IsNull() || !d.Agenda.Value().isValid()) {
            d.Agenda.SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        }
        if (!fLista->IsEmpty() && !fLista->Contains(fDto)) {
            const TItem *ultimo = fLista->Last();
            d.IdPet.SetValue(ultimo->IdPet.Value());
            d.Pet.SetValue(ultimo->Pet.Value());
            foco = edtProduto;
        }
    }
    if (d.TipoProd.Value() == TTipoProd::Internacao) {
        d.Calcular();
    }
    edtNumReg->setText(QString::number(d.IdItem.Value()));
    edtPet->setText(d.IdPet.Value() > 0 ? FchRap_Codificado(d.IdPet.Value(), d.Pet.Value()) : QString());
    edtProduto->setText(d.IdProduto.Value() > 0 ? FchRap_Codificado(d.IdProduto.Value(), d.Nome.Value()) : QString());
    edtFuncionario->setText(d.IdVendedor.Value() > 0 ? FchRap_Codificado(d.IdVendedor.Value(), d.Vendedor.Value())
                                                     : QString());
    edtData->SetDate(d.Agenda.Value().date());
    SelecionarHora(cbHora, d.Agenda.Value().time());
    edtValorUn->SetValue(d.ValUn.Value().rounded(2).toDouble());
    edtQuantidade->SetValue(d.Qtde.Value().toDouble());
    edtSubTotal->SetValue(d.VSubTotal.Value().toDouble());
    edtValorDesconto->SetValue(d.VDesconto.Value().toDouble());
    edtValorTotal->SetValue(d.VTotal.Value().toDouble());
    mObservacoes->setPlainText(d.Obs.Value());
    cbTipoPg->SetIndexByCode(d.CodTipoPg.Value(), cbTipoPg->count() > 0 ? 0 : -1);
    edtValorCalcao->SetValue(d.VCalcao.Value().toDouble());
    if (d.Entrega.IsNull() || !d.Entrega.Value().isValid()) {
        cbHrEntrega->setCurrentIndex(0);
    } else {
        SelecionarHora(cbHrEntrega, d.Entrega.Value().time());
    }
    ConfigurarCampos();
    BtnOk->setEnabled(aVendaAberta);
    edtProduto->Button()->setEnabled(aVendaAberta && edtProduto->isEnabled());
    edtFuncionario->Button()->setEnabled(aVendaAberta);
    foco->setFocus(Qt::OtherFocusReason);
}

void TfchRap::ConfigurarCampos()
{
    liData->hide();
    liFuncionario->hide();
    liHora->hide();
    liHrEntrega->hide();
    lgValores->hide();
    lgCalcao->hide();
    edtQuantidade->SetReadOnlyEx(false);
    if (!fDto) {
        return;
    }
    switch (fDto->TipoProd.Value()) {
    case TTipoProd::Sem:
        lgValores->show();
        break;
    case TTipoProd::Transporte:
        lblFuncionario->setText(QStringLiteral("Transportador"));
        liFuncionario->show();
        liData->show();
        liHora->show();
        liHrEntrega->show();
        break;
    case TTipoProd::Higiene:
        lblFuncionario->setText(QStringLiteral("Banhador"));
        liFuncionario->show();
        liData->show();
        liHora->show();
        break;
    case TTipoProd::Consulta:
        lblFuncionario->setText(QStringLiteral("Veterinario"));
        liFuncionario->show();
        liData->show();
        liHora->show();
        break;
    case TTipoProd::Internacao:
        liData->show();
        liHora->show();
        lgValores->show();
        lgCalcao->show();
        edtQuantidade->SetReadOnlyEx(true);
        if (FchRap_Valor(edtValorCalcao) < Currency(1)) {
            edtValorCalcao->SetValue(CfgDecimal(*fConector, Cfg::internacao_valor_calcao).toDouble());
        }
        break;
    case TTipoProd::Exame:
        break;
    case TTipoProd::Aplicacao:
        lblFuncionario->setText(QStringLiteral("Aplicador"));
        liFuncionario->show();
        liData->show();
        liHora->show();
        lblValorUn->setText(QStringLiteral("Valor"));
        break;
    }
}

void TfchRap::Recalcular()
{
    if (edtQuantidade->ReadOnlyEx()) {
        return;
    }
    const Currency sub = (FchRap_Valor(edtQuantidade) * FchRap_Valor(edtValorUn)).rounded(2);
    edtSubTotal->SetValue(sub.toDouble());
    edtValorTotal->SetValue((sub - FchRap_Valor(edtValorDesconto)).toDouble());
}

void TfchRap::edtPetPropertiesButtonClick()
{
    Guard("edtPetPropertiesButtonClick", [this] {
        PetsBuscar(
            this, *fConector, QStringLiteral("Lista auxiliar de Pets"), PetsSqlPets(true), ExecutarBusca,
            [this](TDataSet &q) {
                edtPet->setText(FchRap_Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                  q.FieldByName(QStringLiteral("Nome"))->AsString()));
            },
            {QStringLiteral("idPessoa")},
            [this](TlstAuxiliar &busca) { busca.zrqAuxiliar->SetParam(QStringLiteral("idCliente"), fIdCliente); });
        edtProduto->setFocus(Qt::OtherFocusReason);
    });
}

void TfchRap::edtProdutoPropertiesButtonClick()
{
    Guard("edtProdutoPropertiesButtonClick", [this] {
        if (!fDto || !edtProduto->isEnabled() || !edtProduto->Button()->isEnabled()) {
            return;
        }
        const QStringList sql{
            "SELECT",
            "  p.idProduto AS ID,",
            "  p.nome AS Nome,",
            "  p.un AS `Unid.`,",
            "  p.valVenda AS `Preço`,",
            "  p.referencia AS `Referência`,",
            "  g.descricao AS Grupo,",
            "  g.tipo AS tipo,",
            "  g.comissaoVenda AS comissaoVenda,",
            "  p.tipoProd AS tipoProd",
            "FROM produtos p",
            "LEFT JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto",
            "WHERE p.status = 'A'",
            "  AND (p.idProduto LIKE '%%'",
            "  OR p.nome LIKE '%%'",
            "  OR p.un LIKE '%%'",
            "  OR p.valVenda LIKE '%%'",
            "  OR p.referencia LIKE '%%'",
            "  OR g.descricao LIKE '%%')",
            "ORDER BY p.idProduto",
        };
        bool escolhido = false;
        PetsBuscar(this, *fConector, QStringLiteral("Lista de Serviços"), sql, ExecutarBusca,
                   [this, &escolhido](TDataSet &q) {
                       escolhido = true;
                       edtProduto->setText(FchRap_Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                             q.FieldByName(QStringLiteral("Nome"))->AsString()));
                       bool ok = false;
                       const Currency preco =
                           Currency::fromSql(q.FieldByName(QStringLiteral("Preço"))->AsString(), &ok);
                       edtValorUn->SetValue(ok ? preco.toDouble() : 0.0);
                       fDto->Tipo.SetValue(q.FieldByName(QStringLiteral("tipo"))->AsString());
                       const int tipo = q.FieldByName(QStringLiteral("tipoProd"))->Value().toInt();
                       fDto->TipoProd.SetValue(tipo >= 0 && tipo <= int(TTipoProd::Aplicacao) ? TTipoProd(tipo)
                                                                                              : TTipoProd::Sem);
                   },
                   {QStringLiteral("tipo"), QStringLiteral("comissaoVenda"), QStringLiteral("tipoProd")});
        if (!escolhido) {
            return;
        }
        edtQuantidade->SetValue(1);
        const bool somenteLeitura = edtQuantidade->ReadOnlyEx();
        edtQuantidade->SetReadOnlyEx(false);
        Recalcular();
        edtQuantidade->SetReadOnlyEx(somenteLeitura);
        ConfigurarCampos();
        edtFuncionario->clear();
        edtFuncionario->setFocus(Qt::OtherFocusReason);
    });
}

void TfchRap::edtFuncionarioPropertiesButtonClick()
{
    Guard("edtFuncionarioPropertiesButtonClick", [this] {
        if (!fDto || liFuncionario->isHidden() || !edtFuncionario->Button()->isEnabled()) {
            return;
        }
        QString coluna;
        switch (fDto->TipoProd.Value()) {
        case TTipoProd::Transporte:
            coluna = QStringLiteral("tpTransportador");
            break;
        case TTipoProd::Higiene:
            coluna = QStringLiteral("tpBanhador");
            break;
        case TTipoProd::Consulta:
            coluna = QStringLiteral("tpVeterinario");
            break;
        default:
            coluna = QStringLiteral("tpFuncionario");
            break;
        }
        const QStringList sql{
            "SELECT",
            "  idPessoa AS ID,",
            "  razaoSocial AS Nome,",
            "  comissaoVenda",
            "FROM pessoas",
            QStringLiteral("WHERE %1 = 'S'").arg(coluna),
            "  AND (idPessoa LIKE '%%'",
            "  OR razaoSocial LIKE '%%')",
            "ORDER BY idPessoa",
        };
        PetsBuscar(
            this, *fConector, QStringLiteral("Lista auxiliar de Funcionários"), sql, ExecutarBusca,
            [this](TDataSet &q) {
                edtFuncionario->setText(FchRap_Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                          q.FieldByName(QStringLiteral("Nome"))->AsString()));
                bool ok = false;
                const Currency c = Currency::fromSql(q.FieldByName(QStringLiteral("comissaoVenda"))->AsString(), &ok);
                fDto->PComissaoVendedor.SetValue(ok ? c : Currency());
            },
            {QStringLiteral("comissaoVenda")});
        edtData->setFocus(Qt::OtherFocusReason);
    });
}

TReturnBoolean TfchRap::ValidarItem()
{
    TReturnBoolean r;
    r.Clear();
    m_focoRecusa = nullptr;
    const auto recusa = [&r, this](const QString &msg, QWidget *foco) {
        r.Mensage = msg;
        m_focoRecusa = foco;
        return r;
    };
    if (RapCodigo(edtPet) < 1) {
        return recusa(QStringLiteral("Selecione um pet"), edtPet);
    }
    if (RapCodigo(edtProduto) < 1) {
        return recusa(QStringLiteral("Selecione um serviço."), edtProduto);
    }
    if (FchRap_Valor(edtValorUn) < Currency()) {
        return recusa(QStringLiteral("O valor do serviço deve ser maior ou igual a zero."), edtValorUn);
    }
    const bool comFuncionario = !liFuncionario->isHidden();
    if (comFuncionario && RapCodigo(edtFuncionario) < 1) {
        return recusa(QStringLiteral("Selecione um Funcionario."), edtFuncionario);
    }
    const QDate data = edtData->date();
    if (!liData->isHidden() && data < QDate::currentDate().addDays(-5)) {
        return recusa(QStringLiteral("Não é possível agendar um serviço retroativo para a data ") +
                          data.toString(QStringLiteral("dd/MM/yyyy")),
                      edtData);
    }
    if (!liHora->isHidden() && !HoraDe(cbHora).isValid()) {
        return recusa(QStringLiteral("Selecione uma hora"), cbHora);
    }
    // The item's own stored rows keep nobody busy: an unchanged item is not busy with itself.
    const qint64 proprio = fDto ? fDto->IdVendaItem.Value() : 0;
    // The employee free at a slot of the service date: empty when free, else the refusal.
    const auto ocupado = [&](const TComboBoxEx2 *combo, const QString &onde) -> std::optional<QString> {
        TAgendaServBlo agenda(fConector);
        const TReturnBoolean livre =
            agenda.ChecaDisponibilidade(data, HoraDe(combo), RapCodigo(edtFuncionario), proprio);
        if (livre.HasError) {
            return livre.Mensage;
        }
        if (!livre.Value) {
            return QStringLiteral("O funcionário ") + edtFuncionario->text() + QStringLiteral(" já está ocupado na ") +
                   onde + QLatin1Char(' ') + data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                   BracketCode(combo->currentText()) +
                   (livre.Mensage.isEmpty() ? QString() : QStringLiteral(": ") + livre.Mensage);
        }
        return std::nullopt;
    };
    if (comFuncionario) {
        if (const std::optional<QString> m = ocupado(cbHora, QStringLiteral("hora"))) {
            return recusa(*m, nullptr);
        }
    }
    if (!liHrEntrega->isHidden() && cbHrEntrega->currentIndex() > 0) {
        if (!(cbHrEntrega->currentIndex() - 1 > cbHora->currentIndex())) {
            return recusa(QStringLiteral("A hora da entrega deve ser superior a hora da busca"), cbHrEntrega);
        }
        if (comFuncionario) {
            if (const std::optional<QString> m = ocupado(cbHrEntrega, QStringLiteral("hora de entrega"))) {
                return recusa(*m, nullptr);
            }
        }
    }
    if (!lgCalcao->isHidden()) {
        if (cbTipoPg->currentIndex() < 0) {
            return recusa(QStringLiteral("Selecione a forma de pagamento do caução."), cbTipoPg);
        }
        if (FchRap_Valor(edtValorCalcao) <= Currency()) {
            return recusa(QStringLiteral("Informe o valor do caução."), edtValorCalcao);
        }
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

void TfchRap::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !fLista || !PodeAgir(BtnOk)) {
            return;
        }
        const TReturnBoolean v = ValidarItem();
        if (v.HasError) {
            if (!v.Mensage.isEmpty()) {
                ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
            }
            if (m_focoRecusa) {
                m_focoRecusa->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        TItem &d = *fDto;
        const bool novo = d.State() == TState::New || d.State() == TState::Insert;
        if (novo && !fLista->Contains(fDto)) {
            d.IdItem.SetValue(fLista->IsEmpty() ? 1 : fLista->Last()->IdItem.Value() + 1);
            d.Qtde.SetValue(Currency(1));
        }
        // Finished work stays finished: only an item not yet concluded is (again) pending.
        if (novo || d.Status.Value() != TStatus::Concluida) {
            d.Status.SetValue(TStatus::Pendente);
        }
        d.IdPet.SetValue(RapCodigo(edtPet));
        d.Pet.SetValue(TextWithoutBracketCode(edtPet->text()).trimmed());
        d.IdProduto.SetValue(RapCodigo(edtProduto));
        d.Nome.SetValue(TextWithoutBracketCode(edtProduto->text()).trimmed());
        d.ValUn.SetValue(FchRap_Valor(edtValorUn));
        d.Qtde.SetValue(FchRap_Valor(edtQuantidade));
        d.VSubTotal.SetValue(FchRap_Valor(edtSubTotal));
        d.VDesconto.SetValue(FchRap_Valor(edtValorDesconto));
        d.VTotal.SetValue(FchRap_Valor(edtValorTotal));
        d.Obs.SetValue(mObservacoes->toPlainText());
        const bool comCalcao = !lgCalcao->isHidden();
        if (comCalcao) {
            d.CodTipoPg.SetValue(BracketCode(cbTipoPg->currentText()));
            d.VCalcao.SetValue(FchRap_Valor(edtValorCalcao));
        } else {
            d.CodTipoPg.SetIsNull();
            d.VCalcao.SetIsNull();
        }
        if (!liData->isHidden()) {
            const QDateTime quando(edtData->date(), HoraDe(cbHora));
            d.DataHora.SetValue(quando);
            d.Agenda.SetValue(quando);
        }
        if (!liFuncionario->isHidden()) {
            d.IdVendedor.SetValue(RapCodigo(edtFuncionario));
            d.Vendedor.SetValue(TextWithoutBracketCode(edtFuncionario->text()).trimmed());
        } else {
            d.IdVendedor.SetIsNull();
            d.Vendedor.SetIsNull();
        }
        if (!liHrEntrega->isHidden() && cbHrEntrega->currentIndex() > 0) {
            d.Entrega.SetValue(QDateTime(edtData->date(), HoraDe(cbHrEntrega)));
        } else {
            d.Entrega.SetIsNull();
        }
        if (!fLista->Contains(fDto)) {
            fLista->Add(m_novo.get() == fDto ? m_novo.release() : fDto);
        }
        const Currency calcao = FchRap_Valor(edtValorCalcao);
        fDto = nullptr;
        Fechar();
        // The next hospitalisation starts with this deposit; the ticket's next commit carries it.
        if (comCalcao) {
            SetCfgDecimal(*fConector, Cfg::internacao_valor_calcao, calcao, false);
        }
    });
}
