#include "registries/ui/UNCM.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uReturnCustom.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDM1.h"
#include "registries/Blo.Impostos.h"
#include "registries/Cst.h"
#include "registries/ui/UfrmAjustePorNCM.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>

namespace {

TDataSet *UNCM_Query()
{
    return DM1 ? DM1->zqNcm : nullptr;
}

QList<TColunaCatalogo> UNCM_Colunas()
{
    return {{QStringLiteral("codNcm"), QStringLiteral("Cod. NCM")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")}};
}

std::unique_ptr<TImpostosDto> UNCM_Copia(const std::unique_ptr<TImpostosDto> &r)
{
    return r ? std::unique_ptr<TImpostosDto>(static_cast<TImpostosDto *>(r->Clone().release())) : nullptr;
}

// A reversal nature is kept in both rules: the exit rule's code when it has one the list
// holds, else the entry rule's, so that loading and saving again loses neither.
void UNCM_Natureza(TComboBoxEx2 *cb, const QString &saida, const QString &entrada)
{
    if (!TPainelImpostos::Selecionar(cb, saida)) {
        TPainelImpostos::Selecionar(cb, entrada);
    }
}

} // namespace

// --- List --------------------------------------------------------------------------------------

TlstNCM::TlstNCM()
    : TlstCatalogo(QStringLiteral("Lista de NCMs"), UNCM_Query(), QStringLiteral("ncm"), QStringLiteral("codNcm"),
                   UNCM_Colunas())
{
    Ficha = TFormClass::Of<TfchNCM>();
    btnAjustePosicao = new QPushButton(QStringLiteral("Ajuste por posição"), lcBotoes);
    btnAjustePosicao->setObjectName(QStringLiteral("btnAjustePosicao"));
    if (auto *h = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        h->insertWidget(0, btnAjustePosicao);
    }
    connect(btnAjustePosicao, &QPushButton::clicked, this, &TlstNCM::btnAjustePosicaoClick);
}

void TlstNCM::btnAjustePosicaoClick()
{
    Guard("btnAjustePosicaoClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TfrmAjustePorNCM ajuste(this, *q->Connection());
        if (ExecutarAjuste) {
            ExecutarAjuste(ajuste);
        } else {
            ajuste.exec();
        }
    });
}

// --- Record ------------------------------------------------------------------------------------

TfchNCM::TfchNCM() : TfchCatalogo(QStringLiteral("Ficha de NCM"), UNCM_Query(), QStringLiteral("codNcm"))
{
    edtCodigo = AddDBEdit(QStringLiteral("edtCodigo"), QStringLiteral("Código"), QStringLiteral("codNcm"));
    edtCodigo->setMaxLength(8);
    edtCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), edtCodigo));
    edtDescricao = AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 3);
    const std::pair<const char *, const char *> cargas[] = {{"edtPMunicipal", "pMunicipal"},
                                                            {"edtPEstadual", "pEstadual"},
                                                            {"edtPNacional", "pNacional"},
                                                            {"edtPInternacional", "pInternacional"}};
    const char *const rotulos[] = {"% Municipal", "% Estadual", "% Nacional", "% Internacional"};
    for (int i = 0; i < 4; ++i) {
        TDBEditEx *e = AddDBEdit(QString::fromLatin1(cargas[i].first), QString::fromUtf8(rotulos[i]),
                                 QString::fromLatin1(cargas[i].second));
        e->SetDecimais(2);
        e->SetMaxValue(999.99);
    }

    pcImpostos = new QTabWidget(Campos);
    pcImpostos->setObjectName(QStringLiteral("pcImpostos"));
    auto *entrada = new QWidget;
    entrada->setObjectName(QStringLiteral("tsImpEntrada"));
    auto *saida = new QWidget;
    saida->setObjectName(QStringLiteral("tsImpSaida"));
    m_painelEntrada = std::make_unique<TPainelImpostos>(
        entrada, QStringLiteral("Ent"), TPainelImpostos::TOpcoes{false, true, false});
    m_painelSaida = std::make_unique<TPainelImpostos>(saida, QString(), TPainelImpostos::TOpcoes{true, false, true});
    pcImpostos->addTab(entrada, QStringLiteral("Impostos de entrada"));
    pcImpostos->addTab(saida, QStringLiteral("Impostos de saída"));
    AddCampo(QString(), pcImpostos, 4);

    TPainelImpostos &e = *m_painelEntrada;
    e.cbCstICMS->SetItems(TCst::Icms());
    e.cbCstPIS->SetItems(ListarCstPisCofinsEntrada());
    e.cbCstCOFINS->SetItems(ListarCstPisCofinsEntrada());
    e.cbNatComtribuicaoEstPIS->SetItems(ListarCodigosContribuicao());
    e.cbNatComtribuicaoEstCOFINS->SetItems(ListarCodigosContribuicao());
    e.cbCstIPI->SetItems(ListarCstIpiEntrada());
    TPainelImpostos &s = *m_painelSaida;
    s.cbCstICMS->SetItems(TCst::Icms());
    s.cbCstPIS->SetItems(ListarCstPisCofinsSaida());
    s.cbCstCOFINS->SetItems(ListarCstPisCofinsSaida());
    s.cbNatCreditoEstPIS->SetItems(ListarTiposCredito());
    s.cbNatCreditoEstCOFINS->SetItems(ListarTiposCredito());
    s.cbCstIPI->SetItems(ListarCstIpiSaida());
    for (TPainelImpostos *p : {&e, &s}) {
        p->LimparCodigos(true);
    }
    connect(s.btnNatReceitaPIS, &QPushButton::clicked, this, [this] { btnNatReceitaClick(true); });
    connect(s.btnNatReceitaCOFINS, &QPushButton::clicked, this, [this] { btnNatReceitaClick(false); });
}

TfchNCM::~TfchNCM() = default;

void TfchNCM::FormCreate()
{
    TfchCatalogo::FormCreate();
    CarregarRegras();
}

void TfchNCM::CarregarRegras()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        m_leituraFalhou = true;
        return;
    }
    TImpostosBlo blo(q->Connection());
    const TReturnObjLst<TImpostosDto> r = blo.SelectByNcm(Valor(QStringLiteral("codNcm")).trimmed());
    if (r.HasError) {
        m_leituraFalhou = true;
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    for (int i = 0; r.Value && i < r.Value->Count(); ++i) {
        const TImpostosDto *regra = r.Value->Items(i);
        auto copia = std::unique_ptr<TImpostosDto>(static_cast<TImpostosDto *>(regra->Clone().release()));
        (regra->Operacao.Value() == QLatin1String("E") ? m_entrada : m_saida) = std::move(copia);
    }
    if (!m_entrada) {
        m_entrada = std::make_unique<TImpostosDto>();
    }
    if (!m_saida) {
        m_saida = std::make_unique<TImpostosDto>();
    }
    m_painelEntrada->Mostrar(*m_entrada);
    m_painelSaida->Mostrar(*m_saida);
    UNCM_Natureza(m_painelEntrada->cbNatComtribuicaoEstPIS, m_saida->NatComtribuicaoEstPIS.Value(),
                  m_entrada->NatComtribuicaoEstPIS.Value());
    UNCM_Natureza(m_painelEntrada->cbNatComtribuicaoEstCOFINS, m_saida->NatComtribuicaoEstCOFINS.Value(),
                  m_entrada->NatComtribuicaoEstCOFINS.Value());
    UNCM_Natureza(m_painelSaida->cbNatCreditoEstPIS, m_saida->NatCreditoEstPIS.Value(),
                  m_entrada->NatCreditoEstPIS.Value());
    UNCM_Natureza(m_painelSaida->cbNatCreditoEstCOFINS, m_saida->NatCreditoEstCOFINS.Value(),
                  m_entrada->NatCreditoEstCOFINS.Value());
}

bool TfchNCM::Validar()
{
    if (Valor(QStringLiteral("codNcm")).trimmed().isEmpty()) {
        return Recusar(QStringLiteral("Informe o código do NCM."), edtCodigo);
    }
    if (Valor(QStringLiteral("descricao")).trimmed().isEmpty()) {
        return Recusar(QStringLiteral("Informe a descrição."), edtDescricao);
    }
    if (m_leituraFalhou) {
        // Writing rules over ones that could not be read would give the NCM a third rule.
        return Recusar(QStringLiteral("Os impostos deste NCM não puderam ser lidos e não serão gravados. "
                                      "Feche a ficha e abra-a novamente."),
                       edtCodigo);
    }
    return true;
}

bool TfchNCM::PostarRegra(TImpostosDto &regra)
{
    TImpostosBlo blo(ZQMestre()->Connection());
    blo.SetDto(&regra);
    const TReturnBoolean r = blo.Post();
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

bool TfchNCM::PostarJunto()
{
    m_entradaAntes = UNCM_Copia(m_entrada);
    m_saidaAntes = UNCM_Copia(m_saida);
    if (!m_entrada || !m_saida) {
        return false;
    }
    const QString codigo = Valor(QStringLiteral("codNcm")).trimmed();
    if (m_painelEntrada->cbCstICMS->currentIndex() >= 0) {
        m_entrada->CodNcm.SetValue(codigo);
        m_entrada->Operacao.SetValue(QStringLiteral("E"));
        m_painelEntrada->Preencher(*m_entrada, false);
        m_painelSaida->PreencherNaturezas(*m_entrada);
        if (!PostarRegra(*m_entrada)) {
            return false;
        }
    }
    if (m_painelSaida->cbCstICMS->currentIndex() < 0) {
        return true;
    }
    m_saida->CodNcm.SetValue(codigo);
    m_saida->Operacao.SetValue(QStringLiteral("S"));
    m_painelSaida->Preencher(*m_saida, true);
    m_painelEntrada->PreencherNaturezas(*m_saida);
    return PostarRegra(*m_saida);
}

void TfchNCM::DesfazerJunto()
{
    // Both rules are again as the database holds them once the write is undone.
    m_entrada = std::move(m_entradaAntes);
    m_saida = std::move(m_saidaAntes);
}

void TfchNCM::btnNatReceitaClick(bool pis)
{
    Guard("btnNatReceitaClick", [this, pis] {
        TDataSet *q = ZQMestre();
        TPainelImpostos &s = *m_painelSaida;
        TNaturezaReceita n;
        if (!q || !q->Connection() ||
            !BuscarNaturezaReceita(this, *q->Connection(), TPainelImpostos::Codigo(pis ? s.cbCstPIS : s.cbCstCOFINS),
                                   ExecutarBusca, n)) {
            return;
        }
        (pis ? s.edtIdNatReceitaPIS : s.edtIdNatReceitaCOFINS)->SetValue(n.IdNatReceita);
        (pis ? s.edtNatReceitaPIS : s.edtNatReceitaCOFINS)->SetValue(double(n.NatReceita));
    });
}
