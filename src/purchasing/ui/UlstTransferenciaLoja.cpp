#include "purchasing/ui/UlstTransferenciaLoja.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/RegrasEditorNota.h"
#include "purchasing/uTransferenciaEntreLojas.h"
#include "purchasing/ui/TelasCompras.h"
#include "purchasing/ui/UfrmFornecedorProduto.h"
#include "registries/uDtoProduto.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/uEstoque.h"

#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVBoxLayout>

#include <memory>

namespace {

const char *const UlstTransferenciaLoja_Titulo = "Transferencia entre lojas";

void UlstTransferenciaLoja_Set(TDataSet &q, const char *campo, const QVariant &v)
{
    if (TField *f = q.FindField(QString::fromLatin1(campo))) {
        f->SetValue(v);
    }
}

void UlstTransferenciaLoja_SetC(TDataSet &q, const char *campo, const Currency &v)
{
    if (TField *f = q.FindField(QString::fromLatin1(campo))) {
        f->SetAsCurrency(v);
    }
}

int UlstTransferenciaLoja_Busca(TlstAuxiliar &busca)
{
    return ExecutarBuscaTransferencia ? ExecutarBuscaTransferencia(busca) : busca.exec();
}

QStringList UlstTransferenciaLoja_Naturezas(TConexao &c, bool entrada)
{
    return TelasCompras_Itens(c, entrada ? QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'E' "
                                                          "ORDER BY descricao")
                                         : QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'S' "
                                                          "ORDER BY descricao"));
}

QStringList UlstTransferenciaLoja_Estoques(TConexao &c)
{
    return TelasCompras_Itens(
        c, QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' ORDER BY idEstoque"));
}

QString UlstTransferenciaLoja_Pasta(QWidget *pai)
{
    const QString titulo = QStringLiteral("Selecione a pasta do arquivo de transferência para importar.");
    const QString pasta = EscolherPastaTransferencia ? EscolherPastaTransferencia(pai, titulo)
                                                     : QFileDialog::getExistingDirectory(pai, titulo);
    if (pasta.isEmpty()) {
        return pasta;
    }
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

// The exit written to the folder; a failed check of the records stops it with its message.
void UlstTransferenciaLoja_Exportar(TConexao &c, qint64 id, const QString &pasta)
{
    if (pasta.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um Destino."), QString::fromLatin1(UlstTransferenciaLoja_Titulo),
                       MsgFlags::Error);
        return;
    }
    try {
        TTransferenciaEntreLojas t(c, Empresa);
        t.Enviar(id, pasta);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), QString::fromLatin1(UlstTransferenciaLoja_Titulo), MsgFlags::Error);
    }
}

QStringList UlstTransferenciaLoja_SqlLojas()
{
    return {
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
        QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"),
        QStringLiteral("  c.uf AS `UF`, c.cidade AS `Cidade`, p.codCidade AS `Cod. Cidade`, p.bairro AS `Bairro`,"),
        QStringLiteral("  p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"),
        QStringLiteral("  p.cep AS `cep`, p.tel AS `Telefone`, p.email AS `e-mail`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial LIKE '%%' OR"),
        QStringLiteral("  p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.uf LIKE '%%' OR"),
        QStringLiteral("  c.cidade LIKE '%%' OR p.codCidade LIKE '%%' OR p.bairro LIKE '%%' OR"),
        QStringLiteral("  p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%' OR"),
        QStringLiteral("  p.cep LIKE '%%' OR p.tel LIKE '%%' OR p.email LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")};
}

} // namespace

void RegistrarDireitosTransferencia()
{
    const QString grupo = QStringLiteral("Transferência Entre Lojas");
    const char *const botoes[][3] = {{"lstTransferenciaLoja", "BtnAdd", "Adicionar Transferência"},
                                     {"lstTransferenciaLoja", "BtnEdit", "Editar Transferência"},
                                     {"lstTransferenciaLoja", "BtnDelete", "Apagar Transferência"},
                                     {"lstTransferenciaLoja", "btnImprimir", "Imprimir Romaneio da Transferência"},
                                     {"lstTransferenciaLoja", "btnImportar", "Importar / Exportar Transferência"},
                                     {"fmdTransferenciaLoja", "BtnAdd", "Adicionar Item da Transferência"},
                                     {"fmdTransferenciaLoja", "BtnEdit", "Editar Item da Transferência"},
                                     {"fmdTransferenciaLoja", "BtnDelete", "Apagar Item da Transferência"},
                                     {"fmdTransferenciaLoja", "BtnOk", "Salvar Transferência"},
                                     {"fmdTransferenciaLoja", "btnExportar", "Exportar Transferência"},
                                     {"fchTransferenciaLoja", "BtnOk", "Salvar Item da Transferência"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(b[0]), QString::fromLatin1(b[1]), QString::fromUtf8(b[2]), grupo});
    }
}

// ---- list -------------------------------------------------------------------------------------

TlstTransferenciaLoja::TlstTransferenciaLoja()
    : m_modo(TipoMovimentoAtual == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("S"))
{
    const bool entrada = m_modo == QLatin1String("E");
    setWindowTitle(entrada ? QStringLiteral("Lista de Transferência de Estoque entre Lojas - Entradas")
                           : QStringLiteral("Lista de Transferência de Estoque entre Lojas - Saídas"));
    SetZQMestre(DM1 ? DM1->zqTransferenciaLoja : nullptr);
    Ficha = TFormClass::Of<TfmdTransferenciaLoja>();

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(4, 4, 4, 4);
    TelasCompras_Periodo(filtros, h, edtDtInicio, edtDtFim);
    cbSituacao = TelasCompras_Combo(filtros, "cbSituacao");
    cbSituacao->SetItems({QStringLiteral("Todos"), QStringLiteral("[M] Montando"), QStringLiteral("[E] Emitida"),
                          QStringLiteral("[C] Cancelada")});
    cbSituacao->SetItemIndex(0);
    h->addWidget(new QLabel(QStringLiteral("Situação"), filtros));
    h->addWidget(cbSituacao);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), filtros);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImportar = new QPushButton(entrada ? QStringLiteral("Importar") : QStringLiteral("Exportar"), filtros);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    h->addStretch(1);
    h->addWidget(btnImprimir);
    h->addWidget(btnImportar);
    m_layout->insertWidget(0, filtros);

    connect(edtDtInicio, &QDateEdit::dateChanged, this, &TlstTransferenciaLoja::AplicarFiltro);
    connect(edtDtFim, &QDateEdit::dateChanged, this, &TlstTransferenciaLoja::AplicarFiltro);
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, &TlstTransferenciaLoja::AplicarFiltro);
    connect(btnImprimir, &QPushButton::clicked, this, &TlstTransferenciaLoja::btnImprimirClick);
    connect(btnImportar, &QPushButton::clicked, this, &TlstTransferenciaLoja::btnImportarClick);
}

void TlstTransferenciaLoja::FormShow()
{
    TlstBase::FormShow();
    AplicarFiltro();
}

void TlstTransferenciaLoja::AplicarFiltro()
{
    Guard("AplicarFiltro", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        QStringList linhas = q->SQL();
        if (linhas.size() < 8) {
            throw Exception(QStringLiteral("O texto da consulta não tem a linha do filtro."));
        }
        const QString situacao = TelasCompras_Codigo(cbSituacao);
        linhas[4] = QStringLiteral("WHERE m.modoMov = :trfModo AND m.tpNota = 'TRA' AND m.idPessoa IS NOT NULL"
                                   " AND m.dtMovimentacao BETWEEN :trfIni AND :trfFim") +
                    (situacao.isEmpty() ? QString() : QStringLiteral(" AND m.stMov = :trfSituacao"));
        q->Close();
        q->SetSQL(linhas);
        q->SetParam(QStringLiteral("trfModo"), m_modo);
        q->SetParam(QStringLiteral("trfIni"), edtDtInicio->date());
        q->SetParam(QStringLiteral("trfFim"), edtDtFim->date());
        if (!situacao.isEmpty()) {
            q->SetParam(QStringLiteral("trfSituacao"), situacao);
        }
        q->Open();
        SetZQMestre(q);
    });
}

bool TlstTransferenciaLoja::comLinhas() const
{
    TDataSet *q = ZQMestre();
    return q && q->Active() && !q->IsEmpty();
}

void TlstTransferenciaLoja::btnImprimirClick()
{
    Guard("btnImprimirClick", [this] {
        if (!comLinhas() || !PodeAgir(btnImprimir)) {
            return;
        }
        TDataSet *q = ZQMestre();
        const QModelIndex atual = cxGrid1->currentIndex();
        if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
            q->SetRecNo(atual.row() + 1);
        }
        ImprimirRomaneio(q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
                         q->FieldByName(QStringLiteral("modoMov"))->AsString());
    });
}

void TlstTransferenciaLoja::btnImportarClick()
{
    Guard("btnImportarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !PodeAgir(btnImportar)) {
            return;
        }
        qint64 id = 0;
        if (m_modo == QLatin1String("S")) {
            if (!comLinhas()) {
                return;
            }
            const QModelIndex atual = cxGrid1->currentIndex();
            if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
                q->SetRecNo(atual.row() + 1);
            }
            id = q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
        }
        TfrmImportTransferencia dlg(this, *q->Connection(), id);
        if (ExecutarImportTransferencia) {
            ExecutarImportTransferencia(dlg);
        } else {
            dlg.exec();
        }
        AplicarFiltro();
    });
}

// ---- transfer window --------------------------------------------------------------------------

TfmdTransferenciaLoja::TfmdTransferenciaLoja()
    : m_modo(TipoMovimentoAtual == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("S"))
{
    setWindowTitle(QStringLiteral("Transferência de Estoque entre Lojas"));
    TDataSet *q = DM1 ? DM1->zqTransferenciaLoja : nullptr;
    SetZQMestre(q, QStringLiteral("idMovimentacao"));
    SetZQDetalhe(DM1 ? DM1->zqItensTransferenciaLoja : nullptr);
    Ficha = TFormClass::Of<TfchTransferenciaLoja>();

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    btnLoja = new QPushButton(QStringLiteral(". . ."), linha);
    btnLoja->setObjectName(QStringLiteral("btnLoja"));
    edtRazaoSocial = TelasCompras_Edit(linha, q, "edtRazaoSocial", "nomePessoa", true);
    h->addWidget(btnLoja);
    h->addWidget(edtRazaoSocial, 1);
    AddCampo(QStringLiteral("Razão Social"), linha, 2);
    edtCNPJ = TelasCompras_Edit(Campos, q, "edtCNPJ", "cpfCnpj", true);
    AddCampo(QStringLiteral("CNPJ"), edtCNPJ);
    edtCidade = TelasCompras_Edit(Campos, q, "edtCidade", "cidade", true);
    AddCampo(QStringLiteral("Cidade"), edtCidade);
    edtUf = TelasCompras_Edit(Campos, q, "edtUf", "uf", true);
    AddCampo(QStringLiteral("UF"), edtUf);
    edtDtEmissao = new TDBDateEditEx(Campos);
    edtDtEmissao->setObjectName(QStringLiteral("edtDtEmissao"));
    edtDtEmissao->SetField(DataSetFieldBinding(q, QStringLiteral("dtEmissao")));
    AddCampo(QStringLiteral("Dt. Emissão"), edtDtEmissao);
    edtHrEmissao = TelasCompras_Edit(Campos, q, "edtHrEmissao", "hrMovimentacao", true);
    AddCampo(QStringLiteral("Hr. Emiss."), edtHrEmissao);
    auto *pasta = new QWidget(Campos);
    auto *hp = new QHBoxLayout(pasta);
    hp->setContentsMargins(0, 0, 0, 0);
    edtPasta = new QLineEdit(pasta);
    edtPasta->setObjectName(QStringLiteral("edtPasta"));
    btnPasta = new QPushButton(QStringLiteral(". . ."), pasta);
    btnPasta->setObjectName(QStringLiteral("btnPasta"));
    hp->addWidget(edtPasta, 1);
    hp->addWidget(btnPasta);
    AddCampo(QStringLiteral("Pasta"), pasta, 2);
    cbNatOp = TelasCompras_Combo(Campos, "cbNatOp");
    AddCampo(QStringLiteral("Natureza de Operação"), cbNatOp, 2);
    cbSituacao = TelasCompras_Combo(Campos, "cbSituacao");
    cbSituacao->SetItems(
        {QStringLiteral("[M] Montando"), QStringLiteral("[E] Normal"), QStringLiteral("[C] Cancelado")});
    cbSituacao->SetItemIndex(0);
    AddCampo(QStringLiteral("Situação"), cbSituacao);
    edtTotal = TelasCompras_Edit(Campos, q, "edtTotal", "totalBruto", true);
    AddCampo(QStringLiteral("Total"), edtTotal);
    mmObs = new QPlainTextEdit(Campos);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(60);
    AddCampo(QStringLiteral("Observações"), mmObs, 4);
    btnExportar = new QPushButton(QStringLiteral("Exportar"), lcBotoes);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    if (lcBotoes && lcBotoes->layout()) {
        lcBotoes->layout()->addWidget(btnExportar);
    }
    btnExportar->setVisible(m_modo == QLatin1String("S"));

    disconnect(BtnOk, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdTransferenciaLoja::BtnOkClickTransf);
    DefinirAcao(BtnOk, [this] { BtnOkClickTransf(); });
    disconnect(BtnAdd, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnAddClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdTransferenciaLoja::BtnAddClickTransf);
    DefinirAcao(BtnAdd, [this] { BtnAddClickTransf(); });
    connect(btnLoja, &QPushButton::clicked, this, &TfmdTransferenciaLoja::btnLojaClick);
    connect(btnPasta, &QPushButton::clicked, this, &TfmdTransferenciaLoja::btnPastaClick);
    connect(btnExportar, &QPushButton::clicked, this, &TfmdTransferenciaLoja::btnExportarClick);
    connect(mmObs, &QPlainTextEdit::textChanged, this, [this] {
        TDataSet *m = ZQMestre();
        if (!m_carregando && m && m->Active()) {
            if (TField *f = m->FindField(QStringLiteral("infCpl")); f && f->AsString() != mmObs->toPlainText()) {
                editar();
                f->SetValue(mmObs->toPlainText());
            }
        }
    });
    if (TDataSet *d = ZQDetalhe()) {
        // An item saved or deleted in its form changes the transfer's total.
        connect(d, &TDataSet::DataReset, this, [this] { Guard("CalcularTotais", [this] { CalcularTotais(); }); });
        connect(d, &TDataSet::RowUpdated, this, [this] { Guard("CalcularTotais", [this] { CalcularTotais(); }); });
    }
}

void TfmdTransferenciaLoja::FormCreate()
{
    TfmdMestreDetalhe::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || !q->Connection()) {
            return;
        }
        m_carregando = true;
        TConexao &c = *q->Connection();
        cbNatOp->SetItems(UlstTransferenciaLoja_Naturezas(c, m_modo == QLatin1String("E")));
        cbNatOp->SetItemIndex(0);
        if (const QString st = TelasCompras_Campo(q, "stMov"); !st.isEmpty()) {
            cbSituacao->SetIndexByCode(st, 0);
        }
        if (const QString nat = TelasCompras_Campo(q, "idNatOp"); !nat.isEmpty()) {
            cbNatOp->SetIndexByCode(nat, cbNatOp->currentIndex());
        }
        if (q->FieldByName(QStringLiteral("dtEmissao"))->IsNull()) {
            editar();
            q->FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate::currentDate());
        }
        mmObs->setPlainText(TelasCompras_Campo(q, "infCpl"));
        m_carregando = false;
    });
}

void TfmdTransferenciaLoja::FormShow()
{
    TfmdMestreDetalhe::FormShow();
    Guard("FormShow", [this] { CalcularTotais(); });
}

void TfmdTransferenciaLoja::FormActivate()
{
    CalcularTotais();
}

void TfmdTransferenciaLoja::editar()
{
    TelasCompras_Editar(ZQMestre());
}

bool TfmdTransferenciaLoja::PrepararCabecalho()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || !q->Connection()) {
        return false;
    }
    editar();
    m_carregando = true;
    struct Fim
    {
        bool &f;
        ~Fim() { f = false; }
    } fim{m_carregando};
    if (TelasCompras_Campo(q, "idOperador").isEmpty()) {
        UlstTransferenciaLoja_Set(*q, "idOperador",
                                  IdOperadorLogado.isEmpty() ? QVariant() : QVariant(IdOperadorLogado));
        UlstTransferenciaLoja_Set(*q, "nomeExibicao", NomeOperadorLogado);
    }
    if (TelasCompras_Campo(q, "uuId").isEmpty()) {
        QSqlQuery u(q->Connection()->Db());
        if (!u.exec(QStringLiteral("SELECT UUID()")) || !u.next()) {
            throw Exception(SQLErrorText(u.lastError()));
        }
        UlstTransferenciaLoja_Set(*q, "uuId", u.value(0).toString());
    }
    UlstTransferenciaLoja_Set(*q, "stMov", TelasCompras_Codigo(cbSituacao));
    UlstTransferenciaLoja_Set(*q, "tpNota", QString::fromLatin1(TpNotaTransferencia));
    UlstTransferenciaLoja_Set(*q, "modoMov", m_modo);
    const QString nat = TelasCompras_Codigo(cbNatOp);
    UlstTransferenciaLoja_Set(*q, "idNatOp", nat.isEmpty() ? QVariant() : QVariant(nat.toInt()));
    UlstTransferenciaLoja_Set(*q, "dtMovimentacao", q->FieldByName(QStringLiteral("dtEmissao"))->Value());
    const QTime agora = QTime::currentTime();
    UlstTransferenciaLoja_Set(*q, "hrMovimentacao", agora);
    UlstTransferenciaLoja_Set(*q, "hrEmissao", agora);
    UlstTransferenciaLoja_Set(*q, "docProprio", QStringLiteral("S"));
    UlstTransferenciaLoja_Set(*q, "infCpl", mmObs->toPlainText());
    if (nat.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma Natureza de Operação."), windowTitle(), MsgFlags::Information);
        cbNatOp->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TfmdTransferenciaLoja::CalcularTotais()
{
    TDataSet *m = ZQMestre();
    if (m_carregando || !m || !m->Active() || m->IsEmpty() || !m->Connection()) {
        return;
    }
    Currency total;
    const qint64 id = m->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    if (id > 0) {
        QSqlQuery s(m->Connection()->Db());
        s.setNumericalPrecisionPolicy(QSql::HighPrecision);
        s.prepare(QStringLiteral(
            "SELECT COALESCE(SUM(subTotal), 0) FROM itens WHERE idMovimentacao = :id AND cancelado = 'N'"));
        s.bindValue(QStringLiteral(":id"), id);
        if (!s.exec() || !s.next()) {
            throw Exception(SQLErrorText(s.lastError()));
        }
        total = Currency::fromSql(s.value(0).toString());
    }
    const char *const zeros[] = {"bcICMS",   "valICMS",   "valICMSST", "valDesconto", "valOutrasDespesas",
                                 "valFrete", "valSeguro", "bcICMSST",  "valPIS",      "valCOFINS",
                                 "valIPI"};
    bool igual = m->FieldByName(QStringLiteral("totalBruto"))->AsCurrency() == total &&
                 m->FieldByName(QStringLiteral("totalLiquido"))->AsCurrency() == total &&
                 !m->FieldByName(QStringLiteral("totalBruto"))->IsNull();
    for (const char *z : zeros) {
        const TField *f = m->FindField(QString::fromLatin1(z));
        igual = igual && (!f || (!f->IsNull() && f->AsCurrency().isZero()));
    }
    if (igual) {
        return;
    }
    m_carregando = true;
    editar();
    UlstTransferenciaLoja_SetC(*m, "totalBruto", total);
    UlstTransferenciaLoja_SetC(*m, "totalLiquido", total);
    for (const char *z : zeros) {
        UlstTransferenciaLoja_SetC(*m, z, Currency());
    }
    m_carregando = false;
}

int TfmdTransferenciaLoja::ProximoItem() const
{
    TDataSet *d = ZQDetalhe();
    return d ? TelasCompras_ProximoItem(*d) : 1;
}

void TfmdTransferenciaLoja::BtnAddClickTransf()
{
    bool valido = false;
    Guard("BtnAddClick", [this, &valido] {
        if (!PodeAgir(BtnAdd)) {
            return;
        }
        BtnAdd->setFocus(Qt::OtherFocusReason);
        valido = PrepararCabecalho();
    });
    if (valido) {
        TfmdMestreDetalhe::BtnAddClick();
    }
}

void TfmdTransferenciaLoja::BtnOkClickTransf()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        if (!PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        valido = PrepararCabecalho();
    });
    if (valido) {
        TfmdMestreDetalhe::BtnOkClick();
    }
}

void TfmdTransferenciaLoja::btnLojaClick()
{
    Guard("btnLojaClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !q->Active()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Lojas"));
        busca.zrqAuxiliar->SetSQL(UlstTransferenciaLoja_SqlLojas());
        TDataSet *z = busca.zrqAuxiliar;
        if (UlstTransferenciaLoja_Busca(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        editar();
        const auto de = [z](const char *c) { return z->FieldByName(QString::fromUtf8(c))->Value(); };
        UlstTransferenciaLoja_Set(*q, "idPessoa", de("ID"));
        UlstTransferenciaLoja_Set(*q, "nomePessoa", de("Razão Social"));
        UlstTransferenciaLoja_Set(*q, "razaoSocial", de("Razão Social"));
        UlstTransferenciaLoja_Set(*q, "cpfCnpj", de("CPF / CNPJ"));
        UlstTransferenciaLoja_Set(*q, "rgIe", de("RG / IE"));
        UlstTransferenciaLoja_Set(*q, "codcidade", de("Cod. Cidade"));
        UlstTransferenciaLoja_Set(*q, "uf", de("UF"));
        UlstTransferenciaLoja_Set(*q, "cidade", de("Cidade"));
        UlstTransferenciaLoja_Set(*q, "bairro", de("Bairro"));
        UlstTransferenciaLoja_Set(*q, "logradouro", de("Logradouro"));
        UlstTransferenciaLoja_Set(*q, "numero", de("Número"));
        UlstTransferenciaLoja_Set(*q, "complemento", de("Complemento"));
        UlstTransferenciaLoja_Set(*q, "cep", de("cep"));
        UlstTransferenciaLoja_Set(*q, "telefone", de("Telefone"));
        UlstTransferenciaLoja_Set(*q, "emial", de("e-mail"));
    });
}

void TfmdTransferenciaLoja::btnPastaClick()
{
    Guard("btnPastaClick", [this] {
        const QString pasta = UlstTransferenciaLoja_Pasta(this);
        if (!pasta.isEmpty()) {
            edtPasta->setText(pasta);
        }
    });
}

void TfmdTransferenciaLoja::btnExportarClick()
{
    Guard("btnExportarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !q->Active() || !PodeAgir(btnExportar)) {
            return;
        }
        UlstTransferenciaLoja_Exportar(*q->Connection(), q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
                                       edtPasta->text());
    });
}

// ---- item form --------------------------------------------------------------------------------

TfchTransferenciaLoja::TfchTransferenciaLoja()
{
    setWindowTitle(QStringLiteral("Ficha do Item"));
    TDataSet *q = DM1 ? DM1->zqItensTransferenciaLoja : nullptr;
    SetZQMestre(q, QStringLiteral("idItem"));

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    edtIdProduto = TelasCompras_Edit(linha, q, "edtIdProduto", "idProduto", true);
    edtProduto = TelasCompras_Edit(linha, q, "edtProduto", "nome", true);
    btnProduto = new QPushButton(QStringLiteral(". . ."), linha);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    h->addWidget(edtIdProduto);
    h->addWidget(edtProduto, 1);
    h->addWidget(btnProduto);
    AddCampo(QStringLiteral("Produto"), linha, 4);
    edtQtde = TelasCompras_Edit(Campos, q, "edtQtde", "qtde", false);
    edtQtde->SetDecimais(3);
    AddCampo(QStringLiteral("Qtde."), edtQtde);
    edtUn = TelasCompras_Edit(Campos, q, "edtUn", "un", true);
    AddCampo(QStringLiteral("Unid."), edtUn);
    edtValUn = TelasCompras_Edit(Campos, q, "edtValUn", "valUn", true);
    AddCampo(QStringLiteral("Valor Un"), edtValUn);
    edtSubTotal = TelasCompras_Edit(Campos, q, "edtSubTotal", "subTotal", true);
    AddCampo(QStringLiteral("Subtotal"), edtSubTotal);
    edtValCompra = new QLineEdit(Campos);
    edtValCompra->setObjectName(QStringLiteral("edtValCompra"));
    edtValCompra->setReadOnly(true);
    edtValCompra->setFocusPolicy(Qt::ClickFocus);
    AddCampo(QStringLiteral("Val. Compra"), edtValCompra);
    cbEstoque = TelasCompras_Combo(Campos, "cbEstoque");
    AddCampo(QStringLiteral("Local do Estoque"), cbEstoque, 2);

    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchTransferenciaLoja::BtnOkClickTransf);
    DefinirAcao(BtnOk, [this] { BtnOkClickTransf(); });
    connect(btnProduto, &QPushButton::clicked, this, &TfchTransferenciaLoja::btnProdutoClick);
    connect(edtQtde, &QLineEdit::editingFinished, this,
            [this] { Guard("edtQtdeExit", [this] { CalcularSubtotal(); }); });
}

void TfchTransferenciaLoja::FormCreate()
{
    TfchBase::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TConexao &c = *q->Connection();
        cbEstoque->SetItems(UlstTransferenciaLoja_Estoques(c));
        const bool entrada = TipoMovimentoAtual == QLatin1String("E");
        const QString padrao =
            GetConfig(QStringLiteral("InfoGeral"),
                      entrada ? QStringLiteral("EstoquePadraoEnt") : QStringLiteral("EstoquePadraoSaida"),
                      QStringLiteral("0"), c)
                .toString();
        cbEstoque->SetIndexByCode(padrao, -1);
        if (const QString proprio = TelasCompras_Campo(q, "idEstoque"); !proprio.isEmpty()) {
            cbEstoque->SetIndexByCode(proprio, cbEstoque->currentIndex());
        }
        if (const QString p = TelasCompras_Campo(q, "idProduto"); !p.isEmpty()) {
            QSqlQuery v(c.Db());
            v.setNumericalPrecisionPolicy(QSql::HighPrecision);
            v.prepare(QStringLiteral("SELECT valCompra FROM produtos WHERE idProduto = :id"));
            v.bindValue(QStringLiteral(":id"), p.toLongLong());
            if (v.exec() && v.next()) {
                edtValCompra->setText(Currency::fromSql(v.value(0).toString()).toBrazilian(2));
            }
        }
    });
}

void TfchTransferenciaLoja::FormShow()
{
    TfchBase::FormShow();
    TDataSet *q = ZQMestre();
    if (q && q->State() == TDataSetState::dsInsert) {
        btnProdutoClick();
    }
}

void TfchTransferenciaLoja::btnProdutoClick()
{
    Guard("btnProdutoClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !TelasCompras_Editando(q)) {
            return;
        }
        TDataSet *m = q->MasterSource();
        const qint64 idMov = m ? m->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() : 0;
        const QString local = TelasCompras_Codigo(cbEstoque);
        TEstoque &e = TEstoque::GetInstance(this, *q->Connection());
        e.SetTipoVenda(tvNFe);
        e.SetIdOperacao(idMov);
        e.SetIdTabelaEstoque(local.isEmpty() ? -1 : local.toInt());
        std::unique_ptr<TProdutoDto> p = e.GetSaida(QString());
        if (!p || p->ID == 0) {
            return;
        }
        if (p->Manufatura != QLatin1String("T")) {
            ShowMessageBox(QStringLiteral("O produto tem que ser de Terceiros."), windowTitle(), MsgFlags::Error);
            return;
        }
        const bool entrada = TipoMovimentoAtual == QLatin1String("E");
        m_calculando = true;
        TDataSet &i = *q;
        UlstTransferenciaLoja_Set(i, "idMovimentacao", idMov);
        if (i.FieldByName(QStringLiteral("idItem"))->IsNull()) {
            UlstTransferenciaLoja_Set(i, "idItem", TelasCompras_ProximoItem(i));
        }
        UlstTransferenciaLoja_Set(i, "idProduto", p->ID);
        UlstTransferenciaLoja_Set(i, "tipo", p->Tipo);
        UlstTransferenciaLoja_Set(i, "nome", p->nome);
        UlstTransferenciaLoja_Set(i, "un", p->un);
        UlstTransferenciaLoja_SetC(i, "qtde", Currency(1));
        UlstTransferenciaLoja_SetC(i, "valCompra", p->valorCompra);
        // The sale price of one unit (its price tier when it has one).
        const TPrecoDto *preco = p->GetValorVenda(Currency(1));
        UlstTransferenciaLoja_SetC(i, "valUn", preco ? preco->Valor() : p->valVenda);
        UlstTransferenciaLoja_Set(i, "cstICMS", p->cstICMS);
        UlstTransferenciaLoja_SetC(i, "pRedICMS", p->PercentRedICMS);
        UlstTransferenciaLoja_SetC(i, "pICMS", p->PercentICMS);
        UlstTransferenciaLoja_SetC(i, "pAgrICMSST", p->PercentAgrICMSST);
        UlstTransferenciaLoja_SetC(i, "pRedICMSST", p->PercentRedICMSST);
        UlstTransferenciaLoja_SetC(i, "pICMSST", p->PercentICMSST);
        UlstTransferenciaLoja_Set(i, "cstPIS", p->cstPIS);
        UlstTransferenciaLoja_SetC(i, "pPIS", p->PercentPIS);
        UlstTransferenciaLoja_Set(i, "cstCOFINS", p->cstCOFINS);
        UlstTransferenciaLoja_SetC(i, "pCOFINS", p->PercentCOFINS);
        UlstTransferenciaLoja_Set(i, "ncm", p->ncm);
        if (entrada) {
            UlstTransferenciaLoja_SetC(i, "pIPI", p->PercentIPI);
        }
        for (const char *z :
             {"bcICMS", "vICMS", "bcICMSST", "vICMSST", "bcPIS", "vPIS", "bcCOFINS", "vCOFINS", "vIPI"}) {
            UlstTransferenciaLoja_SetC(i, z, Currency());
        }
        m_calculando = false;
        edtValCompra->setText(p->valorCompra.toBrazilian(2));
        CalcularSubtotal();
        edtQtde->setFocus(Qt::OtherFocusReason);
    });
}

void TfchTransferenciaLoja::CalcularSubtotal()
{
    TDataSet *q = ZQMestre();
    if (m_calculando || !TelasCompras_Editando(q)) {
        return;
    }
    const Currency sub = SubtotalItemTransferencia(q->FieldByName(QStringLiteral("qtde"))->AsCurrency(),
                                                   q->FieldByName(QStringLiteral("valUn"))->AsCurrency());
    if (q->FieldByName(QStringLiteral("subTotal"))->AsCurrency() != sub ||
        q->FieldByName(QStringLiteral("subTotal"))->IsNull()) {
        q->FieldByName(QStringLiteral("subTotal"))->SetAsCurrency(sub);
    }
}

bool TfchTransferenciaLoja::ValidarItem()
{
    TDataSet *q = ZQMestre();
    const QString local = TelasCompras_Codigo(cbEstoque);
    UlstTransferenciaLoja_Set(*q, "idEstoque", local.isEmpty() ? QVariant() : QVariant(local.toInt()));
    if (TelasCompras_Campo(q, "idProduto").isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um produto."), windowTitle(), MsgFlags::Information);
        btnProduto->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const TField *qtde = q->FieldByName(QStringLiteral("qtde"));
    if (qtde->IsNull() || qtde->AsCurrency() <= Currency()) {
        ShowMessageBox(QStringLiteral("Informe a quantidade."), windowTitle(), MsgFlags::Information);
        edtQtde->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TfchTransferenciaLoja::VerificarEstoque()
{
    TDataSet &i = *ZQMestre();
    TConexao &c = *i.Connection();
    TDataSet *m = i.MasterSource();
    const QString modo = m ? TelasCompras_Campo(m, "modoMov") : TipoMovimentoAtual;
    if (modo == QLatin1String("E") || !CfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
        return true;
    }
    const qint64 idProduto = i.FieldByName(QStringLiteral("idProduto"))->AsInt64();
    const Currency qtde = i.FieldByName(QStringLiteral("qtde"))->AsCurrency();
    // Read inside the saving unit: the product's stock row stays locked until the item is kept.
    const RegrasEditorNota::TEstoqueItem e =
        RegrasEditorNota::EstoqueDoItem(c, i.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
                                        i.FieldByName(QStringLiteral("idItem"))->AsInteger(), idProduto);
    if (e.TpManufatura == QLatin1String("P")) {
        if (!VerificarEstoqueComposicao(QString::number(idProduto), qtde, &c)) {
            ShowMessageBox(QStringLiteral("A quantidade de composto excede o estoque de materia prima."), windowTitle(),
                           MsgFlags::Error);
            return false;
        }
        return true;
    }
    const QString erro = RegrasEditorNota::MensagemEstoque(e.Estoque, qtde);
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

bool TfchTransferenciaLoja::PostarJunto()
{
    if (!VerificarEstoque()) {
        edtQtde->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TfchTransferenciaLoja::BtnOkClickTransf()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!TelasCompras_Editando(q)) {
            valido = true;
            return;
        }
        if (!ValidarItem()) {
            return;
        }
        CalcularSubtotal();
        if (q->State() == TDataSetState::dsInsert) {
            UlstTransferenciaLoja_Set(*q, "cancelado", QStringLiteral("N"));
        }
        valido = true;
    });
    if (!valido) {
        return;
    }
    TDataSet *q = ZQMestre();
    const bool novo = q && q->State() == TDataSetState::dsInsert;
    TfchBase::BtnOkClick();
    // "Deseja inserir outro registro?" answered Yes: the new row looks its product up at once.
    if (novo && q->State() == TDataSetState::dsInsert && isVisible()) {
        btnProdutoClick();
    }
}

// ---- import / export dialog -------------------------------------------------------------------

TfrmImportTransferencia::TfrmImportTransferencia(QWidget *parent, TConexao &conexao, qint64 idMovimentacao)
    : QDialog(parent), m_conexao(conexao), m_idMovimentacao(idMovimentacao),
      m_entrada(TipoMovimentoAtual == QLatin1String("E"))
{
    setObjectName(QStringLiteral("frmImportTransferencia"));
    setWindowTitle(m_entrada ? QStringLiteral("Importação do Arquivo de Transferência")
                             : QStringLiteral("Exportação do Arquivo de Transferência"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *linha = new QWidget(this);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    edtArquivo = new QLineEdit(linha);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setMinimumWidth(360);
    btnArquivo = new QPushButton(QStringLiteral(". . ."), linha);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setAutoDefault(false);
    h->addWidget(edtArquivo, 1);
    h->addWidget(btnArquivo);
    form->addRow(m_entrada ? QStringLiteral("Arquivo") : QStringLiteral("Pasta"), linha);
    cbNatOp = TelasCompras_Combo(this, "cbNatOp");
    cbEstoque = TelasCompras_Combo(this, "cbEstoque");
    if (m_entrada) {
        form->addRow(QStringLiteral("Natureza de Operação"), cbNatOp);
        form->addRow(QStringLiteral("Local do Estoque"), cbEstoque);
        try {
            cbNatOp->SetItems(UlstTransferenciaLoja_Naturezas(conexao, true));
            cbNatOp->SetItemIndex(0);
            cbEstoque->SetItems(UlstTransferenciaLoja_Estoques(conexao));
            cbEstoque->SetItemIndex(0);
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
    } else {
        cbNatOp->hide();
        cbEstoque->hide();
    }
    v->addLayout(form);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnExecutar = new QPushButton(m_entrada ? QStringLiteral("Importar") : QStringLiteral("Exportar"), this);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addWidget(btnExecutar);
    botoes->addWidget(btnCancelar);
    v->addLayout(botoes);
    connect(btnArquivo, &QPushButton::clicked, this, &TfrmImportTransferencia::btnArquivoClick);
    connect(btnExecutar, &QPushButton::clicked, this, &TfrmImportTransferencia::btnExecutarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImportTransferencia::btnArquivoClick()
{
    if (m_entrada) {
        const QString arquivo = EscolherArquivoTransferencia
                                    ? EscolherArquivoTransferencia(this)
                                    : QFileDialog::getOpenFileName(this, windowTitle(), QString(),
                                                                   QStringLiteral("Arquivo texto (*.txt);;Todos (*)"));
        if (!arquivo.isEmpty()) {
            edtArquivo->setText(arquivo);
        }
        return;
    }
    const QString pasta = UlstTransferenciaLoja_Pasta(this);
    if (!pasta.isEmpty()) {
        edtArquivo->setText(pasta);
    }
}

void TfrmImportTransferencia::btnExecutarClick()
{
    if (!m_entrada) {
        UlstTransferenciaLoja_Exportar(m_conexao, m_idMovimentacao, edtArquivo->text());
        return;
    }
    if (edtArquivo->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o Arquivo de Importação."), windowTitle(), MsgFlags::Error);
        return;
    }
    const QString nat = TelasCompras_Codigo(cbNatOp);
    const QString local = TelasCompras_Codigo(cbEstoque);
    TTransferenciaEntreLojas t(m_conexao, Empresa);
    // The sender's codes without a link are linked in the link window, inside the import's unit.
    t.Vincular = [this](TListaFornecedorProduto &candidatos) {
        TfrmFornecedorProduto f(m_conexao, this);
        f.Execute(&candidatos);
        const int r = ExecutarVinculosTransferencia ? ExecutarVinculosTransferencia(f) : f.exec();
        return r == QDialog::Accepted;
    };
    m_recebido = t.Receber(edtArquivo->text().trimmed(), nat.toInt(), local.toInt());
}
