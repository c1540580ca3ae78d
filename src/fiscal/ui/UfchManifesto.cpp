#include "fiscal/ui/UfchManifesto.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/UEmissaoManifesto.h"
#include "fiscal/ui/UfchCidadeManifesto.h"
#include "fiscal/ui/UfchFilhoManifesto.h"
#include "fiscal/ui/UfchLacreManifesto.h"
#include "fiscal/ui/UfchMotorista.h"
#include "fiscal/ui/UfchNFeManifesto.h"
#include "fiscal/ui/UfchPercuso.h"
#include "fiscal/ui/UfchUnidTransp.h"
#include "fiscal/ui/UfchValePedagio.h"
#include "fiscal/ui/UfchVeiculoReboque.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UUCControls.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

using namespace FichasManifesto;

namespace {

// Only digits and backspace reach the RNTRC.
class UfchManifesto_SoDigitos : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const QString t = k->text();
            if (!t.isEmpty() && k->key() != Qt::Key_Backspace && t.at(0).isPrint() && !t.at(0).isDigit()) {
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

QLineEdit *UfchManifesto_Leitura(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

TDBEditEx *UfchManifesto_Edit(QWidget *pai, TDataSet *q, const char *nome, const char *campo)
{
    auto *e = new TDBEditEx(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetField(DataSetFieldBinding(q, QLatin1String(campo)));
    return e;
}

QComboBox *UfchManifesto_Combo(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    c->setCurrentIndex(-1);
    return c;
}

void UfchManifesto_Rotulado(QGridLayout *g, int linha, int coluna, const QString &rotulo, QWidget *w, int span = 1)
{
    g->addWidget(new QLabel(rotulo, w->parentWidget()), linha * 2, coluna, 1, span);
    g->addWidget(w, linha * 2 + 1, coluna, 1, span);
}

// What each list's grid is called and shows, in order, with its captions.
struct UfchManifesto_Grade
{
    const char *lista, *grade;
    std::initializer_list<std::pair<const char *, const char *>> colunas;
};
const UfchManifesto_Grade UfchManifesto_Grades[] = {
    {"Carregamento", "dbgCarregamento", {{"cidade", "Cidade"}, {"uf", "UF"}}},
    {"Percuso", "dbgPercuso", {{"UFPer", "UF Percuso"}}},
    {"Lacres", "dbgLacres", {{"nLacre", "Lacre"}}},
    {"Motorista", "dbgMotorista", {{"razaoSocial", "Nome"}, {"cpfCnpj", "CPF"}}},
    {"Reboque",
     "dbgReboque",
     {{"cInt", "Cód. Interno"},
      {"placaVeiculo", "Placa"},
      {"RENAVAM", "RENAVAM"},
      {"TipoCarroceria", "Tipo de Carroceria"},
      {"UF", "UF Licenciamento"},
      {"tara", "Tara (KG)"},
      {"capKG", "Capacidade (KG)"},
      {"capM3", "Capacidade (M3)"},
      {"Propriedade", "Propriedade"},
      {"rntc", "RNTRC"},
      {"razaoSocial", "Nome"},
      {"cpfCnpj", "CPF/CNPJ"},
      {"rgIe", "IE"},
      {"ufPes", "UF"},
      {"TipoProprietario", "Tipo de Proprietário"}}},
    {"Vale",
     "dbgVales",
     {{"CNPJForn", "CNPJ Forn."}, {"CNPJPg", "CNPJ Resp."}, {"nCompra", "Número"}, {"vValePed", "Valor"}}},
    {"Descarregamento", "dbgDescarregamento", {{"uf", "UF"}, {"cidade", "Cidade"}}},
    {"NFe",
     "dbgNFe",
     {{"chaveNFe", "Chave NFe"}, {"nomePessoa", "Razão Social"}, {"totalNFe", "Valor NFe"}, {"pesoNFe", "Peso NFe"}}},
    {"UnidTransp", "dbgUnidadeTransporte", {{"Tipounid", "Tipo da Unidade"}, {"identiUnidTransp", "Identificação"}}},
    {"LacresUnidTransp", "dbgLacresUnidades", {{"nLacre", "Lacre"}}},
};

const UfchManifesto_Grade *UfchManifesto_GradeDe(const QString &lista)
{
    for (const UfchManifesto_Grade &g : UfchManifesto_Grades) {
        if (lista == QLatin1String(g.lista)) {
            return &g;
        }
    }
    return nullptr;
}

// Only the listed columns show, under their captions and in the listed order; the model reads
// them again.
void UfchManifesto_Colunas(TDataSet *q, QTableView *grade, const UfchManifesto_Grade *g)
{
    QAbstractItemModel *modelo = grade ? grade->model() : nullptr;
    if (!q || !q->Active() || !g) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        q->Fields(i)->Visible = false;
    }
    for (const auto &[campo, titulo] : g->colunas) {
        if (TField *f = q->FindField(QLatin1String(campo))) {
            f->Visible = true;
            f->SetDisplayLabel(QString::fromUtf8(titulo));
        }
    }
    auto *m = qobject_cast<TDataSetModel *>(modelo);
    if (!m) {
        return;
    }
    m->SetDataSet(q);
    // The dataset's order is the query's (the table's columns, then the joined and computed ones).
    QHeaderView *cabecalho = grade->horizontalHeader();
    int destino = 0;
    for (const auto &colunaListada : g->colunas) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (TField *f = m->FieldAt(c);
                f && f->FieldName().compare(QLatin1String(colunaListada.first), Qt::CaseInsensitive) == 0) {
                cabecalho->moveSection(cabecalho->visualIndex(c), destino++);
                break;
            }
        }
    }
}

bool UfchManifesto_Numero(const QString &texto)
{
    bool ok = false;
    texto.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TfmdManifesto::TfmdManifesto()
{
    setWindowTitle(QString::fromUtf8("Manifesto Eletrônico"));
    TDataSet *m = DM1 ? DM1->zqManifesto : nullptr;
    TDataSet *t = DM1 ? DM1->zqVeiculoTracao : nullptr;
    SetZQMestre(m, QStringLiteral("idManifesto"));
    SetZQDetalhe(DM1 ? DM1->zqCidadeCarregamento : nullptr);
    DBGridEx->hide();
    for (QPushButton *b : {BtnAdd, BtnEdit, BtnDelete, BtnLocalizar, BtnPrint}) {
        if (b) {
            b->hide();
        }
    }

    // Header.
    auto *linhaAidf = new QWidget(Campos);
    auto *ha = new QHBoxLayout(linhaAidf);
    ha->setContentsMargins(0, 0, 0, 0);
    dbeAIDF = UfchManifesto_Edit(linhaAidf, m, "dbeAIDF", "aidf");
    dbeAIDF->setReadOnly(true);
    btnAIDF = new QPushButton(QStringLiteral(". . ."), linhaAidf);
    btnAIDF->setObjectName(QStringLiteral("btnAIDF"));
    ha->addWidget(dbeAIDF, 1);
    ha->addWidget(btnAIDF);
    AddCampo(QStringLiteral("AIDF"), linhaAidf);
    dbeSerie = AddDBEdit(QStringLiteral("dbeSerie"), QString::fromUtf8("Série"), QStringLiteral("serie"));
    dbeSerie->setReadOnly(true);
    dbeNumNF = AddDBEdit(QStringLiteral("dbeNumNF"), QString::fromUtf8("Número MDF"), QStringLiteral("numMDF"));
    dbeNumNF->setReadOnly(true);
    cbSituacao = UfchManifesto_Combo(Campos, "cbSituacao",
                                     {QStringLiteral("[M] Montando"), QStringLiteral("[A] Emitido"),
                                      QStringLiteral("[E] Encerrado"), QStringLiteral("[C] Cancelado")});
    cbSituacao->setEnabled(false);
    AddCampo(QString::fromUtf8("Situação"), cbSituacao);
    dbedtEmissao = new TDBDateEditEx(Campos);
    dbedtEmissao->setObjectName(QStringLiteral("dbedtEmissao"));
    dbedtEmissao->SetField(DataSetFieldBinding(m, QStringLiteral("dtEmissao")));
    AddCampo(QString::fromUtf8("Dt. Emissão"), dbedtEmissao);
    dbeHrEmissao =
        AddDBEdit(QStringLiteral("dbeHrEmissao"), QString::fromUtf8("Hr. Emissão"), QStringLiteral("hrEmissao"));
    dtIniViagem = new TDBDateEditEx(Campos);
    dtIniViagem->setObjectName(QStringLiteral("dtIniViagem"));
    dtIniViagem->SetField(DataSetFieldBinding(m, QStringLiteral("dtIniViagem")));
    AddCampo(QStringLiteral("Dt. In. Viagem"), dtIniViagem);
    dbeIniViagem =
        AddDBEdit(QStringLiteral("dbeIniViagem"), QStringLiteral("Hr. In. Viagem"), QStringLiteral("hrIniViagem"));
    cbTipoEmitente = UfchManifesto_Combo(Campos, "cbTipoEmitente",
                                         {QString::fromUtf8("Prestador de serviço de transporte"),
                                          QString::fromUtf8("Não prestador de serviço de transporte")});
    AddCampo(QStringLiteral("Tipo de Emitente"), cbTipoEmitente, 2);
    dbeChaveNFe =
        AddDBEdit(QStringLiteral("dbeChaveNFe"), QStringLiteral("Chave do MDFe"), QStringLiteral("chaveMDFe"), 2);
    dbeChaveNFe->setReadOnly(true);
    dbeMotivoCancelamento = AddDBEdit(QStringLiteral("dbeMotivoCancelamento"), QStringLiteral("Motiv. Cancelamento"),
                                      QStringLiteral("motivoCancelamento"), 2);
    dbeMotivoCancelamento->setReadOnly(true);
    dbeRNTRC = AddDBEdit(QStringLiteral("dbeRNTRC"), QStringLiteral("RNTRC"), QStringLiteral("RNTRC"));
    dbeRNTRC->installEventFilter(new UfchManifesto_SoDigitos(dbeRNTRC));
    dbeCodAgPorto = AddDBEdit(QStringLiteral("dbeCodAgPorto"), QString::fromUtf8("Código de Agendamento do Porto"),
                              QStringLiteral("codAgPorto"));
    DBEditEx44 =
        AddDBEdit(QStringLiteral("DBEditEx44"), QStringLiteral("Peso Bruto da Carga"), QStringLiteral("pesoCarga"));
    DBEditEx44->setReadOnly(true);
    DBEditEx56 =
        AddDBEdit(QStringLiteral("DBEditEx56"), QStringLiteral("Valor Total da Carga"), QStringLiteral("vCarga"));
    DBEditEx56->setReadOnly(true);
    edtQtdeNFe = UfchManifesto_Leitura(Campos, "edtQtdeNFe");
    edtQtdeNFe->setText(QStringLiteral("0"));
    AddCampo(QStringLiteral("Quantidade NFe"), edtQtdeNFe);

    pgcManifesto = new QTabWidget(this);
    pgcManifesto->setObjectName(QStringLiteral("pgcManifesto"));
    if (auto *v = qobject_cast<QBoxLayout *>(DBGridEx->parentWidget()->layout())) {
        v->insertWidget(v->indexOf(DBGridEx), pgcManifesto, 1);
    }

    // Loading: cities and route states.
    auto *abaCarga = new QWidget(pgcManifesto);
    auto *vc = new QHBoxLayout(abaCarga);
    novaLista(abaCarga, QStringLiteral("Carregamento"), QStringLiteral("Cidades de Carregamento"),
              DM1 ? DM1->zqCidadeCarregamento : nullptr);
    novaLista(abaCarga, QStringLiteral("Percuso"), QStringLiteral("UF Percuso"), DM1 ? DM1->zqPercuso : nullptr);
    pgcManifesto->addTab(abaCarga, QStringLiteral("Carregamento"));

    // Vehicle: traction, trailers, drivers.
    pgcVeiculo = new QTabWidget(pgcManifesto);
    pgcVeiculo->setObjectName(QStringLiteral("pgcVeiculo"));
    auto *tracao = new QWidget(pgcVeiculo);
    auto *g = new QGridLayout(tracao);
    dbePlaca = UfchManifesto_Edit(tracao, t, "dbePlaca", "placaVeiculo");
    dbeCodIntVeic = UfchManifesto_Edit(tracao, t, "dbeCodIntVeic", "cInt");
    dbeTara = UfchManifesto_Edit(tracao, t, "dbeTara", "tara");
    dbeRENAVAM = UfchManifesto_Edit(tracao, t, "dbeRENAVAM", "RENAVAM");
    dbeCapKG = UfchManifesto_Edit(tracao, t, "dbeCapKG", "capKG");
    dbeCapM3 = UfchManifesto_Edit(tracao, t, "dbeCapM3", "capM3");
    cbTipoCarroceria = UfchManifesto_Combo(tracao, "cbTipoCarroceria", TiposCarroceria());
    cbTipoRodado = UfchManifesto_Combo(tracao, "cbTipoRodado", TiposRodado());
    cbUFVeiculo = UfchManifesto_Combo(tracao, "cbUFVeiculo", SiglasUF());
    btnSelecionaVeiculo = new QPushButton(QString::fromUtf8("Selecionar Veículo"), tracao);
    btnSelecionaVeiculo->setObjectName(QStringLiteral("btnSelecionaVeiculo"));
    UfchManifesto_Rotulado(g, 0, 0, QStringLiteral("Placa"), dbePlaca);
    UfchManifesto_Rotulado(g, 0, 1, QString::fromUtf8("Código Int. Veíc."), dbeCodIntVeic);
    UfchManifesto_Rotulado(g, 0, 2, QStringLiteral("Tara (KG)"), dbeTara);
    UfchManifesto_Rotulado(g, 0, 3, QStringLiteral("RENAVAM"), dbeRENAVAM);
    UfchManifesto_Rotulado(g, 1, 0, QStringLiteral("Capacidade (KG)"), dbeCapKG);
    UfchManifesto_Rotulado(g, 1, 1, QStringLiteral("Capacidade (M3)"), dbeCapM3);
    UfchManifesto_Rotulado(g, 1, 2, QStringLiteral("Tipo de Carroceria"), cbTipoCarroceria);
    UfchManifesto_Rotulado(g, 1, 3, QStringLiteral("Tipo de Rodado"), cbTipoRodado);
    UfchManifesto_Rotulado(g, 2, 0, QStringLiteral("UF"), cbUFVeiculo);
    g->addWidget(btnSelecionaVeiculo, 5, 1);
    auto *dono = new QGroupBox(QString::fromUtf8("Proprietário"), tracao);
    auto *gd = new QGridLayout(dono);
    razaoSocial = UfchManifesto_Edit(dono, t, "razaoSocial", "razaoSocial");
    razaoSocial->setReadOnly(true);
    rgIe = UfchManifesto_Leitura(dono, "rgIe");
    cpfCnpj = UfchManifesto_Leitura(dono, "cpfCnpj");
    rntc = UfchManifesto_Leitura(dono, "rntc");
    ufPes = UfchManifesto_Leitura(dono, "ufPes");
    btnPessoa = new QPushButton(QStringLiteral(". . ."), dono);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    cbTipoProprietario = UfchManifesto_Combo(dono, "cbTipoProprietario", TiposProprietario());
    cbVeiculoTerceiros = new QCheckBox(QString::fromUtf8("O proprietário NÃO é o imitente do MDFe"), dono);
    cbVeiculoTerceiros->setObjectName(QStringLiteral("cbVeiculoTerceiros"));
    gd->addWidget(cbVeiculoTerceiros, 0, 0, 1, 4);
    UfchManifesto_Rotulado(gd, 1, 0, QString::fromUtf8("Razão Social"), razaoSocial, 2);
    gd->addWidget(btnPessoa, 3, 2);
    UfchManifesto_Rotulado(gd, 1, 3, QStringLiteral("IE"), rgIe);
    UfchManifesto_Rotulado(gd, 2, 0, QStringLiteral("CPF/CNPJ"), cpfCnpj);
    UfchManifesto_Rotulado(gd, 2, 1, QStringLiteral("RNTRC"), rntc);
    UfchManifesto_Rotulado(gd, 2, 2, QStringLiteral("UF"), ufPes);
    UfchManifesto_Rotulado(gd, 2, 3, QString::fromUtf8("Tipo de Proprietário"), cbTipoProprietario);
    g->addWidget(dono, 6, 0, 1, 4);
    g->setRowStretch(7, 1);
    pgcVeiculo->addTab(tracao, QString::fromUtf8("Veículo de Tração"));
    auto *reboques = new QWidget(pgcVeiculo);
    new QHBoxLayout(reboques);
    novaLista(reboques, QStringLiteral("Reboque"), QStringLiteral("Reboques"), DM1 ? DM1->zqVeiculoReboque : nullptr);
    pgcVeiculo->addTab(reboques, QStringLiteral("Reboques"));
    auto *motoristas = new QWidget(pgcVeiculo);
    new QHBoxLayout(motoristas);
    novaLista(motoristas, QStringLiteral("Motorista"), QStringLiteral("Motoristas"), DM1 ? DM1->zqMotorista : nullptr);
    pgcVeiculo->addTab(motoristas, QStringLiteral("Motoristas"));
    pgcManifesto->addTab(pgcVeiculo, QString::fromUtf8("Veículo"));

    // Unloading: cities, their NF-e, the units and their seals.
    auto *abaDescarga = new QWidget(pgcManifesto);
    auto *vd = new QVBoxLayout(abaDescarga);
    cbEstadoDescarregamento = UfchManifesto_Combo(abaDescarga, "cbEstadoDescarregamento", Estados());
    vd->addWidget(new QLabel(QStringLiteral("Estado de Descarregamento"), abaDescarga));
    vd->addWidget(cbEstadoDescarregamento);
    auto *linhas = new QWidget(abaDescarga);
    new QHBoxLayout(linhas);
    vd->addWidget(linhas, 1);
    novaLista(linhas, QStringLiteral("Descarregamento"), QStringLiteral("Cidades de Descarregamento"),
              DM1 ? DM1->zqCidadeDescarregamento : nullptr);
    novaLista(linhas, QStringLiteral("NFe"), QStringLiteral("NFe"), DM1 ? DM1->zqNFeMDF : nullptr);
    novaLista(linhas, QStringLiteral("UnidTransp"), QStringLiteral("Unidades de Transporte"),
              DM1 ? DM1->zqUnidTransp : nullptr);
    novaLista(linhas, QStringLiteral("LacresUnidTransp"), QStringLiteral("Lacres da Unidade"),
              DM1 ? DM1->zqLacresUnidTransp : nullptr);
    pgcManifesto->addTab(abaDescarga, QStringLiteral("Descarregamento"));

    auto *abaOutros = new QWidget(pgcManifesto);
    new QHBoxLayout(abaOutros);
    novaLista(abaOutros, QStringLiteral("Lacres"), QStringLiteral("Lacres"), DM1 ? DM1->zqLacres : nullptr);
    novaLista(abaOutros, QStringLiteral("Vale"), QString::fromUtf8("Vales Pedágio"), DM1 ? DM1->zqValesPed : nullptr);
    pgcManifesto->addTab(abaOutros, QString::fromUtf8("Lacres e Vales Pedágio"));

    auto *abaInf = new QWidget(pgcManifesto);
    auto *vi = new QVBoxLayout(abaInf);
    DBMemo1 = new QPlainTextEdit(abaInf);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo2 = new QPlainTextEdit(abaInf);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    vi->addWidget(new QLabel(QStringLiteral("Inf. Ad. Fisco"), abaInf));
    vi->addWidget(DBMemo1);
    vi->addWidget(new QLabel(QStringLiteral("Inf. Ad. Cont."), abaInf));
    vi->addWidget(DBMemo2);
    pgcManifesto->addTab(abaInf, QString::fromUtf8("Informações Adicionais"));
    (void)vc;

    // What each list needs before a row is added, and the form it opens.
    auto *carga = Lista(QStringLiteral("Carregamento"));
    carga->Cabecalho = true;
    carga->Abrir = [this]() -> QWidget * {
        auto *f = abrir<TfchCidadeManifesto>();
        if (f) {
            f->TipoCidade = TTipoCidade::tcCarregamento;
            f->Estado = m_UFIni;
            f->Executar();
        }
        return f;
    };
    auto *descarga = Lista(QStringLiteral("Descarregamento"));
    descarga->Cabecalho = true;
    descarga->Abrir = [this]() -> QWidget * {
        auto *f = abrir<TfchCidadeManifesto>();
        if (f) {
            f->TipoCidade = TTipoCidade::tcDescarregamento;
            f->Estado = CodigoEscolhido(cbEstadoDescarregamento);
            f->Executar();
        }
        return f;
    };
    auto *percuso = Lista(QStringLiteral("Percuso"));
    percuso->Cabecalho = true;
    percuso->Condicao = [this] {
        if (m_UFIni.isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione uma Cidade de Carregamento."), windowTitle(), MsgFlags::Error);
            return false;
        }
        if (DM1->zqPercuso->State() != TDataSetState::dsEdit) {
            ProximoItem = CalcularItemPercuso();
        }
        return true;
    };
    percuso->Abrir = [this]() -> QWidget * {
        auto *f = abrir<TfchPercuso>();
        if (f) {
            f->UFIni = Texto(DM1->zqManifesto, "UFIni");
            f->UFFim = CodigoEscolhido(cbEstadoDescarregamento).isEmpty() ? Texto(DM1->zqManifesto, "UFFim")
                                                                          : CodigoEscolhido(cbEstadoDescarregamento);
        }
        return f;
    };
    auto *lacres = Lista(QStringLiteral("Lacres"));
    lacres->Cabecalho = true;
    lacres->Abrir = [this]() -> QWidget * {
        auto *f = abrir<TfchLacreManifesto>();
        if (f) {
            f->TipoLacre = TTipoLacre::tlExterno;
            f->Executar();
        }
        return f;
    };
    auto *motorista = Lista(QStringLiteral("Motorista"));
    motorista->Cabecalho = true;
    motorista->Abrir = [this]() -> QWidget * { return abrir<TfchMotorista>(); };
    auto *reboque = Lista(QStringLiteral("Reboque"));
    reboque->Cabecalho = true;
    reboque->Abrir = [this]() -> QWidget * { return abrir<TfchVeiculoReboque>(); };
    auto *vale = Lista(QStringLiteral("Vale"));
    vale->Cabecalho = true;
    vale->Abrir = [this]() -> QWidget * { return abrir<TfchValePedagio>(); };
    auto *nfe = Lista(QStringLiteral("NFe"));
    nfe->Condicao = [this] {
        if (!DM1->zqCidadeDescarregamento->Active() || DM1->zqCidadeDescarregamento->IsEmpty()) {
            ShowMessageBox(QStringLiteral("Cadastre uma Cidade de Descarregamento."), windowTitle(), MsgFlags::Error);
            return false;
        }
        return true;
    };
    nfe->Abrir = [this]() -> QWidget * {
        auto *f = abrir<TfchNFeManifesto>();
        if (f) {
            f->CodCidadeOrigem = Texto(DM1->zqCidadeCarregamento, "codCidade");
            f->CodCidadeDestino = Texto(DM1->zqCidadeDescarregamento, "codCidade");
            f->Executar();
        }
        return f;
    };
    auto *unid = Lista(QStringLiteral("UnidTransp"));
    unid->Condicao = [this] {
        if (!DM1->zqNFeMDF->Active() || DM1->zqNFeMDF->IsEmpty()) {
            ShowMessageBox(QStringLiteral("Cadastre uma NFe."), windowTitle(), MsgFlags::Error);
            return false;
        }
        return true;
    };
    unid->Abrir = [this]() -> QWidget * { return abrir<TfchUnidTransp>(); };
    auto *lacreUnid = Lista(QStringLiteral("LacresUnidTransp"));
    lacreUnid->Condicao = [this] {
        if (!DM1->zqUnidTransp->Active() || DM1->zqUnidTransp->IsEmpty()) {
            ShowMessageBox(QStringLiteral("Cadastre uma Unidade de Transporte."), windowTitle(), MsgFlags::Error);
            return false;
        }
        return true;
    };
    lacreUnid->Abrir = [this]() -> QWidget * {
        auto *f = abrir<TfchLacreManifesto>();
        if (f) {
            f->TipoLacre = TTipoLacre::tlInterno;
            f->Executar();
        }
        return f;
    };

    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkManifestoClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkManifestoClick(); });
    connect(btnAIDF, &QPushButton::clicked, this, [this] { btnAIDFClick(); });
    connect(btnPessoa, &QPushButton::clicked, this, [this] { btnPessoaClick(); });
    connect(btnSelecionaVeiculo, &QPushButton::clicked, this, [this] { btnSelecionaVeiculoClick(); });
    connect(cbVeiculoTerceiros, &QCheckBox::clicked, this,
            [this] { Guard("cbVeiculoTerceirosClick", [this] { cbVeiculoTerceirosClick(); }); });
}

TfmdManifesto::~TfmdManifesto()
{
    qDeleteAll(m_listas);
}

template <class T> T *TfmdManifesto::abrir()
{
    MDI.CriaForm<T>();
    T *f = MDI.FormCriado<T>();
    if (f) {
        // Coming back from a row's form the totals and the loading state are read again.
        QPointer<TfmdManifesto> self(this);
        connect(f, &QObject::destroyed, this, [self] {
            if (self) {
                self->atualizar();
            }
        });
    }
    return f;
}

TfmdManifesto::TLista &TfmdManifesto::novaLista(QWidget *pai, const QString &nome, const QString &titulo, TDataSet *q)
{
    auto *l = new TLista;
    l->Nome = nome;
    l->Query = q;
    auto *caixa = new QGroupBox(titulo, pai);
    auto *v = new QVBoxLayout(caixa);
    l->Grade = new TDBGridEx(caixa);
    const UfchManifesto_Grade *g = UfchManifesto_GradeDe(nome);
    l->Grade->setObjectName(g ? QLatin1String(g->grade) : QStringLiteral("dbg") + nome);
    auto *modelo = new TDataSetModel(q, l->Grade);
    l->Grade->setModel(modelo);
    PrepararGrade(l->Grade);
    v->addWidget(l->Grade, 1);
    auto *botoes = new QHBoxLayout;
    l->Add = new QPushButton(QStringLiteral("Adicionar"), caixa);
    l->Add->setObjectName(QStringLiteral("btnAdd") + nome);
    l->Edit = new QPushButton(QStringLiteral("Editar"), caixa);
    l->Edit->setObjectName(QStringLiteral("btnEdit") + nome);
    l->Delete = new QPushButton(QStringLiteral("Apagar"), caixa);
    l->Delete->setObjectName(QStringLiteral("btnDeletar") + nome);
    botoes->addWidget(l->Add);
    botoes->addWidget(l->Edit);
    botoes->addWidget(l->Delete);
    v->addLayout(botoes);
    if (pai->layout()) {
        pai->layout()->addWidget(caixa);
    }
    connect(l->Add, &QPushButton::clicked, this, [this, l] { Adicionar(*l); });
    connect(l->Edit, &QPushButton::clicked, this, [this, l] { Editar(*l); });
    connect(l->Grade, &QAbstractItemView::doubleClicked, this, [this, l] { Editar(*l); });
    connect(l->Delete, &QPushButton::clicked, this, [this, l] { Apagar(*l); });
    // The grid's chosen row is the dataset's current one: its own rows below follow it.
    connect(l->Grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [l](const QModelIndex &atual) {
        if (l->Query && l->Query->Active() && !Editando(l->Query) && atual.isValid() &&
            atual.row() + 1 != l->Query->RecNo()) {
            l->Query->SetRecNo(atual.row() + 1);
        }
    });
    m_listas << l;
    if (q) {
        m_filhas << q;
    }
    return *l;
}

TfmdManifesto::TLista *TfmdManifesto::Lista(const QString &nome)
{
    for (TLista *l : m_listas) {
        if (l->Nome == nome) {
            return l;
        }
    }
    return nullptr;
}

bool TfmdManifesto::podeAgirLista(const QPushButton *b) const
{
    // A button on a page not in front still acts (the keys and the grids reach it).
    return b && b->isEnabled() && !b->isHidden() && (!UCControls() || UCControls()->Permitido(b->objectName()));
}

bool TfmdManifesto::somenteLeitura() const
{
    return cbSituacao->currentIndex() > 0;
}

void TfmdManifesto::FormCreate()
{
    TfmdMestreDetalhe::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *m = ZQMestre();
        TDataSet *t = DM1->zqVeiculoTracao;
        if (m->State() == TDataSetState::dsInsert) {
            const QTime agora = QTime::currentTime();
            // The row's statement sends every column: the table's defaults are given here.
            m->FieldByName(QStringLiteral("situacao"))->SetValue(QStringLiteral("M"));
            m->FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate::currentDate());
            m->FieldByName(QStringLiteral("hrEmissao"))->SetValue(QTime(agora.hour(), agora.minute(), agora.second()));
            t->Cancel();
            if (!AddSQLCondition(*t, QStringLiteral("(1<>1)"))) {
                return;
            }
            t->Append();
        } else {
            t->Cancel();
            if (!AddSQLCondition(*t, QStringLiteral("v.idManifesto = :idManifestoTracao"), false)) {
                return;
            }
            t->SetParam(QStringLiteral("idManifestoTracao"), m->FieldByName(QStringLiteral("idManifesto"))->Value());
            t->Open();
            t->Edit();
        }
        const QString tp = Texto(m, "tpEmit");
        const int emitente = tp.isEmpty() ? -1 : tp.toInt() - 1;
        cbTipoEmitente->setCurrentIndex(emitente >= 0 && emitente < 2 ? emitente : 1);
        mostrarVeiculo();
        SelecionarCodigo(cbEstadoDescarregamento, Texto(m, "UFFim"));
        SelecionarCodigo(cbSituacao, Texto(m, "situacao"));
        if (cbSituacao->currentIndex() < 0) {
            cbSituacao->setCurrentIndex(0);
        }
        DBMemo1->setPlainText(Texto(m, "infAdFisco"));
        DBMemo2->setPlainText(Texto(m, "infCpl"));
        reabrirFilhas();
        if (somenteLeitura()) {
            bloquear();
        }
    });
}

void TfmdManifesto::FormShow()
{
    TfmdMestreDetalhe::FormShow();
    Guard("FormShow", [this] { atualizar(); });
}

void TfmdManifesto::reabrirFilhas()
{
    for (TDataSet *q : m_filhas) {
        if (!Editando(q)) {
            q->Close();
            q->Open();
        }
    }
    for (TLista *l : m_listas) {
        UfchManifesto_Colunas(l->Query, l->Grade, UfchManifesto_GradeDe(l->Nome));
    }
}

void TfmdManifesto::bloquear()
{
    btnAIDF->setEnabled(false);
    BtnOk->setEnabled(false);
    DBMemo1->setReadOnly(true);
    DBMemo2->setReadOnly(true);
    for (TDBEditEx *e : {dbeHrEmissao, dbeIniViagem, dbeRNTRC, dbeCodAgPorto, dbePlaca, dbeCodIntVeic, dbeTara,
                         dbeRENAVAM, dbeCapKG, dbeCapM3}) {
        e->setReadOnly(true);
    }
    dbedtEmissao->setEnabled(false);
    dtIniViagem->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{cbTipoEmitente, cbTipoCarroceria, cbUFVeiculo, cbTipoRodado,
                                                       cbTipoProprietario, cbEstadoDescarregamento, cbVeiculoTerceiros,
                                                       btnPessoa, btnSelecionaVeiculo}) {
        w->setEnabled(false);
    }
    for (TLista *l : m_listas) {
        l->Add->setEnabled(false);
        l->Edit->setEnabled(false);
        l->Delete->setEnabled(false);
    }
}

void TfmdManifesto::mostrarVeiculo()
{
    TDataSet *t = DM1->zqVeiculoTracao;
    const QString car = Texto(t, "tpCar");
    cbTipoCarroceria->setCurrentIndex(UfchManifesto_Numero(car) ? qBound(-1, car.toInt(), 5) : -1);
    const QString rod = Texto(t, "tpRod");
    cbTipoRodado->setCurrentIndex(UfchManifesto_Numero(rod) ? qBound(-1, rod.toInt() - 1, 5) : -1);
    cbUFVeiculo->setCurrentIndex(cbUFVeiculo->findText(Texto(t, "UF")));
    const bool comDono = !Texto(t, "idPessoa").isEmpty() && t->FieldByName(QStringLiteral("idPessoa"))->AsInt64() != 0;
    if (comDono) {
        const QString tp = Texto(t, "tipoProp");
        cbTipoProprietario->setCurrentIndex(tp.isEmpty() ? -1 : qBound(-1, tp.toInt(), 2));
        const TProprietario d = LerProprietario(*DM1->ZConnection, t->FieldByName(QStringLiteral("idPessoa"))->Value());
        mostrarDono(d.CpfCnpj, d.RgIe, d.Rntc, d.UF);
    }
    cbVeiculoTerceiros->setChecked(comDono);
    const bool terceiros = cbVeiculoTerceiros->isChecked();
    btnPessoa->setEnabled(terceiros);
    cbTipoProprietario->setEnabled(terceiros);
    if (!terceiros) {
        mostrarDono({}, {}, {}, {});
        cbTipoProprietario->setCurrentIndex(-1);
    }
}

void TfmdManifesto::mostrarDono(const QString &cpf, const QString &ie, const QString &rntrc, const QString &uf)
{
    cpfCnpj->setText(cpf);
    rgIe->setText(ie);
    rntc->setText(rntrc);
    ufPes->setText(uf);
}

void TfmdManifesto::cbVeiculoTerceirosClick()
{
    const bool terceiros = cbVeiculoTerceiros->isChecked();
    btnPessoa->setEnabled(terceiros);
    cbTipoProprietario->setEnabled(terceiros);
    if (!terceiros && Editando(DM1->zqVeiculoTracao)) {
        LimparProprietario(DM1->zqVeiculoTracao);
        mostrarDono({}, {}, {}, {});
        cbTipoProprietario->setCurrentIndex(-1);
    }
}

void TfmdManifesto::btnPessoaClick()
{
    Guard("btnPessoaClick", [this] {
        TProprietario d;
        if (btnPessoa->isEnabled() && BuscarProprietario(this, *DM1->ZConnection, DM1->zqVeiculoTracao, d)) {
            mostrarDono(d.CpfCnpj, d.RgIe, d.Rntc, d.UF);
        }
    });
}

void TfmdManifesto::btnSelecionaVeiculoClick()
{
    Guard("btnSelecionaVeiculoClick", [this] {
        TProprietario d;
        if (BuscarVeiculo(this, *DM1->ZConnection, DM1->zqVeiculoTracao, QStringLiteral("T"), d)) {
            mostrarVeiculo();
            if (cbVeiculoTerceiros->isChecked()) {
                mostrarDono(d.CpfCnpj, d.RgIe, d.Rntc, d.UF);
            }
        }
    });
}

void TfmdManifesto::btnAIDFClick()
{
    Guard("btnAIDFClick", [this] {
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de AIDFs"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QString::fromUtf8("SELECT idAidf AS `Id. AIDF`, especie AS `Espécie`, serie AS `Série`, aidf AS AIDF"),
            QStringLiteral("FROM aidfs"),
            QStringLiteral("WHERE especie = 'MDFE' AND (idAidf LIKE '%%' OR especie LIKE '%%' OR serie LIKE '%%')"),
            QStringLiteral("ORDER BY especie, serie, aidf")});
        TDataSet *r = busca.zrqAuxiliar;
        if (Buscar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        TDataSet *m = ZQMestre();
        PorEmEdicao(m);
        m->FieldByName(QStringLiteral("idAidf"))->SetValue(r->FieldByName(QStringLiteral("Id. AIDF"))->Value());
        m->FieldByName(QStringLiteral("serie"))->SetValue(r->FieldByName(QString::fromUtf8("Série"))->Value());
        m->FieldByName(QStringLiteral("aidf"))->SetValue(r->FieldByName(QStringLiteral("AIDF"))->Value());
    });
}

bool TfmdManifesto::ValidarCabecalho()
{
    TDataSet *m = ZQMestre();
    PorEmEdicao(m);
    PorEmEdicao(DM1->zqVeiculoTracao);
    if (Texto(m, "idOperador").isEmpty() && !IdOperadorLogado.isEmpty()) {
        m->FieldByName(QStringLiteral("idOperador"))->SetValue(IdOperadorLogado);
    }
    m->FieldByName(QStringLiteral("UFIni"))->SetValue(m_UFIni.isEmpty() ? QVariant() : QVariant(m_UFIni));
    m->FieldByName(QStringLiteral("infAdFisco"))->SetValue(DBMemo1->toPlainText());
    m->FieldByName(QStringLiteral("infCpl"))->SetValue(DBMemo2->toPlainText());
    if (cbTipoEmitente->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione Tipo de Emitente."), windowTitle(), MsgFlags::Information);
        cbTipoEmitente->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m->FieldByName(QStringLiteral("tpEmit"))->SetValue(cbTipoEmitente->currentIndex() + 1);
    if (Texto(m, "aidf").isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione a AIDF."), windowTitle(), MsgFlags::Information);
        btnAIDF->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TfmdManifesto::gravarCabecalho(bool comTracao)
{
    TDataSet *m = ZQMestre();
    TDataSet *t = DM1->zqVeiculoTracao;
    const bool novo = m->State() == TDataSetState::dsInsert;
    const TDataSet::TSnapshot antesM = m->Snapshot();
    const TDataSet::TSnapshot antesT = t->Snapshot();
    const bool gravado = ExecutarGravacao(
        DM1->ZConnection,
        [&] {
            // The number is drawn under the series' lock in the same write that stores it.
            const TField *aidf = m->FieldByName(QStringLiteral("idAidf"));
            if (!aidf->IsNull() && aidf->AsInteger() != 0 &&
                m->FieldByName(QStringLiteral("numMDF"))->AsInteger() < 1) {
                m->FieldByName(QStringLiteral("numMDF"))
                    ->SetValue(EmissaoManifesto::ReservarNumero(*DM1->ZConnection, aidf->AsInteger()));
            }
            if (!ValidateAndPost(*m)) {
                return false;
            }
            if (!comTracao) {
                return true;
            }
            PorEmEdicao(t);
            if (Texto(t, "idManifesto").isEmpty()) {
                t->FieldByName(QStringLiteral("idManifesto"))
                    ->SetValue(m->FieldByName(QStringLiteral("idManifesto"))->Value());
            }
            // The row's statement sends every column, so the column's default would not apply.
            if (Texto(t, "tipo").isEmpty()) {
                t->FieldByName(QStringLiteral("tipo"))->SetValue(QStringLiteral("T"));
            }
            return ValidateAndPost(*t);
        },
        [&] {
            m->Restore(antesM);
            t->Restore(antesT);
        });
    if (gravado && novo) {
        reabrirFilhas();
    }
    return gravado;
}

void TfmdManifesto::atualizar()
{
    if (!DM1 || !ZQMestre() || !ZQMestre()->Active()) {
        return;
    }
    AtualizarTotais();
    AtualizarUFIni();
}

void TfmdManifesto::AtualizarTotais()
{
    TDataSet *m = ZQMestre();
    const QVariant id = m->FieldByName(QStringLiteral("idManifesto"))->Value();
    QSqlQuery q(DM1->ZConnection->Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(n.totalNFe), 0), COALESCE(SUM(n.pesoNFe), 0) FROM "
                             "nfe_manifesto n JOIN cidade_manifesto c ON c.idCidadeManifesto = n.idCidadeManifesto "
                             "WHERE c.idManifesto = :m"));
    q.bindValue(QStringLiteral(":m"), id.isNull() ? QVariant(0) : id);
    if (!q.exec() || !q.next()) {
        return;
    }
    edtQtdeNFe->setText(q.value(0).toString());
    if (somenteLeitura()) {
        return;
    }
    PorEmEdicao(m);
    m->FieldByName(QStringLiteral("vCarga"))->SetAsCurrency(Currency::fromSql(q.value(1).toString()));
    m->FieldByName(QStringLiteral("pesoCarga"))->SetValue(q.value(2).toString());
}

void TfmdManifesto::AtualizarUFIni()
{
    TDataSet *m = ZQMestre();
    const QVariant id = m->FieldByName(QStringLiteral("idManifesto"))->Value();
    QSqlQuery q(DM1->ZConnection->Db());
    q.prepare(QStringLiteral("SELECT ci.uf FROM cidade_manifesto c JOIN cidades ci ON ci.codCidade = c.codCidade "
                             "WHERE c.idManifesto = :m AND c.tipo = 'C' GROUP BY ci.uf"));
    q.bindValue(QStringLiteral(":m"), id.isNull() ? QVariant(0) : id);
    m_UFIni = q.exec() && q.next() ? q.value(0).toString() : QString();
    TDataSet *percuso = DM1->zqPercuso;
    // Without a loading city there is no route to cross.
    if (m_UFIni.isEmpty() && !id.isNull() && !somenteLeitura() && percuso->Active() && !percuso->IsEmpty()) {
        ExecutarGravacao(
            DM1->ZConnection,
            [&] {
                return ExecuteSQL(*DM1->ZConnection, QStringLiteral("DELETE FROM percuso WHERE idManifesto = :m"),
                                  false, {{QStringLiteral("m"), id}});
            },
            [] {});
        percuso->Refresh();
    }
}

int TfmdManifesto::CalcularItemPercuso() const
{
    TDataSet *p = DM1->zqPercuso;
    if (!p->Active() || p->IsEmpty()) {
        return 1;
    }
    return p->RowValue(p->RecordCount() - 1, p->FieldByName(QStringLiteral("idItem"))).toInt() + 1;
}

void TfmdManifesto::Adicionar(TLista &l)
{
    Guard(qPrintable(QStringLiteral("btnAdd") + l.Nome + QStringLiteral("Click")), [this, &l] {
        if (!l.Query || !podeAgirLista(l.Add)) {
            return;
        }
        l.Add->setFocus(Qt::OtherFocusReason);
        if (l.Cabecalho && (!ValidarCabecalho() || !gravarCabecalho(false))) {
            return;
        }
        if (l.Condicao && !l.Condicao()) {
            return;
        }
        if (!l.Query->Active()) {
            l.Query->Open();
        }
        if (!Editando(l.Query)) {
            l.Query->Append();
        }
        l.Abrir();
    });
}

void TfmdManifesto::Editar(TLista &l)
{
    Guard(qPrintable(QStringLiteral("btnEdit") + l.Nome + QStringLiteral("Click")), [this, &l] {
        if (!l.Query || !podeAgirLista(l.Edit)) {
            return;
        }
        if (!l.Query->Active() || l.Query->IsEmpty()) {
            ShowMessageBox(QStringLiteral("Não existe registro para exibir"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (!Editando(l.Query)) {
            const QModelIndex atual = l.Grade->currentIndex();
            if (atual.isValid() && atual.row() + 1 != l.Query->RecNo()) {
                l.Query->SetRecNo(atual.row() + 1);
            }
            l.Query->Edit();
        }
        l.Abrir();
    });
}

void TfmdManifesto::Apagar(TLista &l)
{
    Guard("BtnDeleteClick", [this, &l] {
        struct Volta
        {
            TDataSet *m;
            ~Volta()
            {
                try {
                    PorEmEdicao(m);
                } catch (const Exception &) {
                }
            }
        } volta{ZQMestre()};
        if (!l.Query || !Atualizavel(l.Query) || !podeAgirLista(l.Delete)) {
            ShowMessageBox(QStringLiteral("Não é possivel Apagar registros"), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        // The database keeps an NF-e that still has units; say so instead of its message.
        if (l.Query == DM1->zqNFeMDF && DM1->zqUnidTransp->Active() && !DM1->zqUnidTransp->IsEmpty()) {
            ShowMessageBox(QString::fromUtf8("A NFe possui Unidades de Transporte: apague-as antes de apagar a NFe."),
                           windowTitle(), MsgFlags::Error);
            return;
        }
        const QModelIndex atual = l.Grade->currentIndex();
        if (l.Query->Active() && atual.isValid() && atual.row() + 1 != l.Query->RecNo()) {
            l.Query->SetRecNo(atual.row() + 1);
        }
        ExecutarGravacao(
            DM1->ZConnection, [&l] { return ConfirmDelete(*l.Query); }, [] {});
        if (l.Query == DM1->zqCidadeCarregamento) {
            AtualizarUFIni();
        }
        AtualizarTotais();
    });
}

bool TfmdManifesto::recusarVeiculo(const char *texto, QWidget *foco)
{
    pgcManifesto->setCurrentWidget(pgcVeiculo);
    pgcVeiculo->setCurrentIndex(0);
    ShowMessageBox(QString::fromUtf8(texto), windowTitle(), MsgFlags::Information);
    foco->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfmdManifesto::BtnOkManifestoClick()
{
    Guard("BtnOkClick", [this] {
        TDataSet *m = ZQMestre();
        TDataSet *t = DM1->zqVeiculoTracao;
        PorEmEdicao(t);
        if (!PodeAgir(BtnOk) || somenteLeitura()) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!ValidarCabecalho()) {
            return;
        }
        if (m_UFIni.isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione uma Cidade para Carregamento"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (cbTipoCarroceria->currentIndex() < 0) {
            recusarVeiculo("Selecione o Tipo de Carroceria.", cbTipoCarroceria);
            return;
        }
        t->FieldByName(QStringLiteral("tpCar"))
            ->SetValue(QStringLiteral("%1").arg(cbTipoCarroceria->currentIndex(), 2, 10, QLatin1Char('0')));
        if (Texto(t, "placaVeiculo").isEmpty()) {
            recusarVeiculo("Digite a Placa do Veículo.", dbePlaca);
            return;
        }
        if (!UfchManifesto_Numero(Texto(t, "tara"))) {
            recusarVeiculo("Digite a Tara Veículo.", dbeTara);
            return;
        }
        if (cbUFVeiculo->currentIndex() < 0) {
            recusarVeiculo("Selecione o UF do Veículo.", cbUFVeiculo);
            return;
        }
        t->FieldByName(QStringLiteral("UF"))->SetValue(cbUFVeiculo->currentText());
        if (cbTipoRodado->currentIndex() < 0) {
            recusarVeiculo("Selecione Tipo de Rodado.", cbTipoRodado);
            return;
        }
        t->FieldByName(QStringLiteral("tpRod"))
            ->SetValue(QStringLiteral("%1").arg(cbTipoRodado->currentIndex() + 1, 2, 10, QLatin1Char('0')));
        if (!Texto(t, "idPessoa").isEmpty() && t->FieldByName(QStringLiteral("idPessoa"))->AsInt64() != 0) {
            if (cbTipoProprietario->currentIndex() < 0) {
                recusarVeiculo("Selecione Tipo de Proprietário.", cbTipoProprietario);
                return;
            }
            t->FieldByName(QStringLiteral("tipoProp"))->SetValue(cbTipoProprietario->currentIndex());
        }
        if (!DM1->zqMotorista->Active() || DM1->zqMotorista->IsEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione um Motorista para o Manifesto"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (cbEstadoDescarregamento->currentIndex() < 0) {
            pgcManifesto->setCurrentIndex(2);
            ShowMessageBox(QStringLiteral("Selecione o Estado de Descarregamento."), windowTitle(),
                           MsgFlags::Information);
            cbEstadoDescarregamento->setFocus(Qt::OtherFocusReason);
            return;
        }
        m->FieldByName(QStringLiteral("UFFim"))->SetValue(CodigoEscolhido(cbEstadoDescarregamento));
        if (edtQtdeNFe->text().trimmed() == QLatin1String("0") || edtQtdeNFe->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione uma NFe para o Manifesto"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (!gravarCabecalho(true)) {
            return;
        }
        Fechar();
    });
}

bool TfmdManifesto::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (!focused || FocoEmMemo(focused) || FocoEm(focused, {"TDBMemoEx"})) {
        return false;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Escape) {
        return false;
    }
    (enter ? BtnOkManifestoClick() : BtnCancelClick());
    return true;
}

void TfmdManifesto::FormClose()
{
    Guard("FormClose", [this] {
        if (!DM1) {
            return;
        }
        TDataSet *t = DM1->zqVeiculoTracao;
        try {
            t->Cancel();
            SQLReset(*t);
            if (t->Active()) {
                t->Close();
            }
            for (TDataSet *q : m_filhas) {
                q->Cancel();
                q->Close();
            }
            if (Editando(ZQMestre())) {
                ZQMestre()->Cancel();
            }
        } catch (const Exception &) {
            // Whatever was posted is still committed below.
        }
        Confirmar(DM1->ZConnection);
    });
}
