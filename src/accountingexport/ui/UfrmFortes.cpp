#include "accountingexport/ui/UfrmFortes.h"

#include "accountingexport/UFortes.h"
#include "core/Archives.h"
#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/UCatalogoConfig.h"
#include "core/UDBUtils.h"
#include "core/UGancho.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/NavegadorGrade.h"
#include "database/UDM1.h"
#include "fiscal/URegimeICMS.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Exportação para o Fortes - Leiaute 120");

// The hourglass for the length of a run, restored however it ends.
struct TCursorEspera
{
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};

QString Maiusculas(const QString &t)
{
    return t.toUpper();
}

} // namespace

// The inventory grid: the rows of the last filtering, three columns editable.
class TModeloInventario : public QAbstractTableModel
{
public:
    explicit TModeloInventario(QObject *pai) : QAbstractTableModel(pai) {}
    QList<TLinhaInventario> linhas;
    std::function<void()> aposEditar;

    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(linhas.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 9; }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        static const char *titulos[] = {
            "ID", "Nome", "Unidade", "CST ICMS", "Estoque", "Valor Un.", "Base de Cálculo", "Alíquota", "Valor ICMS"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < 9) {
            return QString::fromUtf8(titulos[s]);
        }
        return {};
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
            return {};
        }
        const TLinhaInventario &l = linhas.at(i.row());
        switch (i.column()) {
        case 0:
            return l.IdProduto;
        case 1:
            return l.Nome;
        case 2:
            return l.Unidade;
        case 3:
            return l.CstIcms;
        case 4:
            return l.Estoque.toFixed(2);
        case 5:
            return l.ValorUn.toBrazilian(2, false);
        case 6:
            return l.BaseCalculo().toBrazilian(2, false);
        case 7:
            return l.Aliquota.toFixed(2);
        case 8:
            return l.Valor().toBrazilian(2, false);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.column() == 4 || i.column() == 5 || i.column() == 7) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) {
            return false;
        }
        bool ok = false;
        QString texto = v.toString().trimmed();
        Currency valor = Currency::fromBrazilian(texto, &ok);
        if (!ok) {
            valor = Currency::fromSql(texto, &ok);
        }
        if (!ok) {
            return false;
        }
        TLinhaInventario &l = linhas[i.row()];
        (i.column() == 4 ? l.Estoque : i.column() == 5 ? l.ValorUn : l.Aliquota) = valor;
        emit dataChanged(index(i.row(), 0), index(i.row(), 8));
        if (aposEditar) {
            aposEditar();
        }
        return true;
    }
    bool removeRows(int linha, int quantas, const QModelIndex &pai = {}) override
    {
        if (pai.isValid() || linha < 0 || quantas < 1 || linha + quantas > linhas.size()) {
            return false;
        }
        beginRemoveRows(pai, linha, linha + quantas - 1);
        linhas.remove(linha, quantas);
        endRemoveRows();
        return true;
    }
    void Trocar(QList<TLinhaInventario> novas)
    {
        beginResetModel();
        linhas = std::move(novas);
        endResetModel();
    }
};

TfrmFortes::TfrmFortes(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFortes"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *raiz = new QVBoxLayout(this);
    pcFortes = new QTabWidget(this);
    pcFortes->setObjectName(QStringLiteral("pcFortes"));
    raiz->addWidget(pcFortes);

    // Export tab.
    auto *exp = new QWidget(pcFortes);
    auto *g = new QGridLayout(exp);
    auto rotulo = [&](QWidget *dono, QGridLayout *grade, int linha, const QString &texto, QWidget *w) {
        grade->addWidget(new QLabel(texto, dono), linha, 0);
        grade->addWidget(w, linha, 1);
    };
    dtpInicio = new QDateEdit(exp);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setCalendarPopup(true);
    dtpFim = new QDateEdit(exp);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setCalendarPopup(true);
    rotulo(exp, g, 0, QStringLiteral("Data Início"), dtpInicio);
    rotulo(exp, g, 1, QStringLiteral("Data Fim"), dtpFim);
    auto *local = new QWidget(exp);
    auto *hl = new QHBoxLayout(local);
    hl->setContentsMargins(0, 0, 0, 0);
    edtLocal = new QLineEdit(local);
    edtLocal->setObjectName(QStringLiteral("edtLocal"));
    edtLocal->setReadOnly(true);
    btnLocal = new QPushButton(QStringLiteral(". . ."), local);
    btnLocal->setObjectName(QStringLiteral("btnLocal"));
    hl->addWidget(edtLocal, 1);
    hl->addWidget(btnLocal);
    rotulo(exp, g, 2, QStringLiteral("Local arquivo"), local);
    edtCodigo = new QLineEdit(exp);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    rotulo(exp, g, 3, QStringLiteral("Cód. Empresa"), edtCodigo);
    edtEstabelecimento = new QLineEdit(exp);
    edtEstabelecimento->setObjectName(QStringLiteral("edtEstabelecimento"));
    rotulo(exp, g, 4, QStringLiteral("Estabelecim."), edtEstabelecimento);
    for (QLineEdit *e : {edtCodigo, edtEstabelecimento}) {
        connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            const int pos = e->cursorPosition();
            e->setText(Maiusculas(t));
            e->setCursorPosition(pos);
        });
    }
    cbCSTs = new QComboBox(exp);
    cbCSTs->setObjectName(QStringLiteral("cbCSTs"));
    rotulo(exp, g, 5, QStringLiteral("Origem CSTs"), cbCSTs);
    auto *grupo = new QGroupBox(QStringLiteral("Arquivos para Exportação"), exp);
    auto *vg = new QVBoxLayout(grupo);
    auto caixa = [&](QCheckBox *&c, const char *nome, const QString &texto) {
        c = new QCheckBox(texto, grupo);
        c->setObjectName(QString::fromLatin1(nome));
        vg->addWidget(c);
    };
    caixa(cbEntradasNF, "cbEntradasNF", QStringLiteral("NFs de Entrada"));
    caixa(cbSaidasNF, "cbSaidasNF", QStringLiteral("NFs de Saída"));
    caixa(cbCTCs, "cbCTCs", QStringLiteral("CTCs"));
    caixa(cbSaidaISS, "cbSaidaISS", QStringLiteral("ISS de Saída"));
    caixa(cbEntradaISS, "cbEntradaISS", QStringLiteral("ISS de Entrada"));
    g->addWidget(grupo, 6, 0, 1, 2);
    cbIncluirXML = new QCheckBox(QStringLiteral("Incluir XML's (NFe, NFCe, MDFe e CFe)"), exp);
    cbIncluirXML->setObjectName(QStringLiteral("cbIncluirXML"));
    g->addWidget(cbIncluirXML, 7, 0, 1, 2);
    BtnOK = new QPushButton(QStringLiteral("Gerar"), exp);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setToolTip(QStringLiteral("Salvar e Sair"));
    g->addWidget(BtnOK, 8, 1);
    g->setRowStretch(9, 1);
    pcFortes->addTab(exp, QStringLiteral("Exportação para o Fortes"));

    // Inventory tab.
    auto *inv = new QWidget(pcFortes);
    auto *vi = new QVBoxLayout(inv);
    auto *topo = new QGridLayout();
    vi->addLayout(topo);
    dtpFimIIV = new QDateEdit(inv);
    dtpFimIIV->setObjectName(QStringLiteral("dtpFimIIV"));
    dtpFimIIV->setCalendarPopup(true);
    rotulo(inv, topo, 0, QStringLiteral("Data Estoque"), dtpFimIIV);
    edtCodigoIIV = new QLineEdit(inv);
    edtCodigoIIV->setObjectName(QStringLiteral("edtCodigoIIV"));
    rotulo(inv, topo, 1, QStringLiteral("Código Empresa"), edtCodigoIIV);
    auto *localIIV = new QWidget(inv);
    auto *hli = new QHBoxLayout(localIIV);
    hli->setContentsMargins(0, 0, 0, 0);
    edtLocalIIV = new QLineEdit(localIIV);
    edtLocalIIV->setObjectName(QStringLiteral("edtLocalIIV"));
    edtLocalIIV->setReadOnly(true);
    btnLocalArquivo = new QPushButton(QStringLiteral(". . ."), localIIV);
    btnLocalArquivo->setObjectName(QStringLiteral("btnLocalArquivo"));
    hli->addWidget(edtLocalIIV, 1);
    hli->addWidget(btnLocalArquivo);
    rotulo(inv, topo, 2, QStringLiteral("Local arquivo"), localIIV);
    auto *motivos = new QGroupBox(QStringLiteral("Motivo do Inventário "), inv);
    motivos->setObjectName(QStringLiteral("rgMotivo"));
    auto *vm = new QVBoxLayout(motivos);
    rgMotivo = new QButtonGroup(this);
    const char *textosMotivo[] = {
        "[01] No final do período",
        "[02] Na mudança de forma de tributação da mercadoria (ICMS)",
        "[03] Na solicitação da baixa cadastral, paralisação temporária e outras situações ",
        "[04] Na alteração de regime de pagamento – condição do contribuinte",
        "[05] Por determinação dos fiscos",
    };
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(textosMotivo[i]), motivos);
        vm->addWidget(r);
        rgMotivo->addButton(r, i);
    }
    rgMotivo->button(0)->setChecked(true);
    topo->addWidget(motivos, 0, 2, 4, 1);
    lblCSTs = new QLabel(inv);
    lblCSTs->setObjectName(QStringLiteral("lblCSTs"));
    clbCSTs = new QListWidget(inv);
    clbCSTs->setObjectName(QStringLiteral("clbCSTs"));
    topo->addWidget(lblCSTs, 0, 3);
    topo->addWidget(clbCSTs, 1, 3, 3, 1);
    cbCSTCadastro = new QCheckBox(QStringLiteral("Utilizar CST do Cadastro"), inv);
    cbCSTCadastro->setObjectName(QStringLiteral("cbCSTCadastro"));
    cbCSTCadastro->setChecked(true);
    cbPrecoCusto = new QCheckBox(QStringLiteral("Utilizar preço de Custo"), inv);
    cbPrecoCusto->setObjectName(QStringLiteral("cbPrecoCusto"));
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), inv);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    topo->addWidget(cbCSTCadastro, 3, 0);
    topo->addWidget(cbPrecoCusto, 3, 1);
    topo->addWidget(btnFiltrar, 4, 0);
    m_modelo = new TModeloInventario(this);
    m_modelo->aposEditar = [this] { AtualizarTotal(); };
    grdInventario = new QTableView(inv);
    grdInventario->setObjectName(QStringLiteral("grdInventario"));
    grdInventario->setModel(m_modelo);
    vi->addWidget(grdInventario, 1);
    auto *rodape = new QHBoxLayout();
    // The rows are edited, posted, cancelled and deleted; never inserted.
    navInventario = new TNavegadorGrade(inv);
    navInventario->setObjectName(QStringLiteral("navInventario"));
    navInventario->SetGrade(grdInventario);
    lblTotal = new QLabel(QStringLiteral("Total: R$ 0,00"), inv);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    btnIIV = new QPushButton(QStringLiteral("Gerar"), inv);
    btnIIV->setObjectName(QStringLiteral("btnIIV"));
    rodape->addWidget(navInventario);
    rodape->addWidget(lblTotal, 1);
    rodape->addWidget(btnIIV);
    vi->addLayout(rodape);
    pcFortes->addTab(inv, QStringLiteral("Inventário"));

    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setToolTip(QStringLiteral("Cancelar e Sair"));
    raiz->addWidget(btnSair, 0, Qt::AlignRight);

    connect(BtnOK, &QPushButton::clicked, this, Protegido(this, "BtnOkClick", [this] { BtnOkClick(); }));
    connect(btnLocal, &QPushButton::clicked, this, Protegido(this, "btnLocalClick", [this] { btnLocalClick(); }));
    connect(btnLocalArquivo, &QPushButton::clicked, this,
            Protegido(this, "btnLocalArquivoClick", [this] { btnLocalArquivoClick(); }));
    connect(btnFiltrar, &QPushButton::clicked, this, Protegido(this, "btnFiltrarClick", [this] { btnFiltrarClick(); }));
    connect(btnIIV, &QPushButton::clicked, this, Protegido(this, "btnIIVClick", [this] { btnIIVClick(); }));
    connect(navInventario, &TNavegadorGrade::Excluido, this, [this] { AtualizarTotal(); });
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
}

TfrmFortes::~TfrmFortes() = default;

TConexao &TfrmFortes::Conexao() const
{
    TConexao *c = fConector ? fConector : ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("TfrmFortes: sem conexão com o banco de dados."));
    }
    return *c;
}

QList<TLinhaInventario> &TfrmFortes::Inventario()
{
    return m_modelo->linhas;
}

void TfrmFortes::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnSair->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmFortes::PastaValida(const QString &pasta)
{
    return pasta.size() >= 3 && QFileInfo(pasta).isDir();
}

void TfrmFortes::Execute()
{
    TConexao &c = Conexao();
    const QString filial = Empresa.CNPJ.mid(8, 4);
    dtpInicio->setDate(CfgDate(c, Cfg::fortes_dtInicio));
    dtpFim->setDate(CfgDate(c, Cfg::fortes_dtFim));
    edtCodigo->setText(CfgText(c, Cfg::fortes_codigo));
    edtEstabelecimento->setText(CfgText(c, Cfg::fortes_estabele, filial));
    edtLocal->setText(CfgText(c, Cfg::fortes_local));
    cbEntradasNF->setChecked(CfgBool(c, Cfg::fortes_nfEntrada));
    cbSaidasNF->setChecked(CfgBool(c, Cfg::fortes_nfSaida));
    cbEntradaISS->setChecked(CfgBool(c, Cfg::fortes_issEntrada));
    cbSaidaISS->setChecked(CfgBool(c, Cfg::fortes_issSaida));
    cbCTCs->setChecked(CfgBool(c, Cfg::fortes_ctc));
    cbIncluirXML->setChecked(CfgBool(c, Cfg::fortes_IncluirXML));
    cbCSTs->clear();
    cbCSTs->addItems({QStringLiteral("[0] Cadastro"), QStringLiteral("[1] Movimentação")});
    cbCSTs->setCurrentIndex(qBound(0, CfgInt(c, Cfg::fortes_OrigemCSTs), 1));
    dtpFimIIV->setDate(dtpFim->date());
    edtCodigoIIV->setText(edtCodigo->text());
    edtLocalIIV->setText(edtLocal->text());

    clbCSTs->clear();
    // The codes are compared with the stored ones, so the list is the form the regime stores:
    // origin and CST under CRT 2 and 3 (RegimeICMS::UsaCST), the CSOSN otherwise.
    const bool normal = RegimeICMS::UsaCST(Empresa.CRT);
    lblCSTs->setText(normal ? QStringLiteral("CST") : QStringLiteral("CSOSN"));
    const QStringList cst = {
        QStringLiteral("[000] Tributada integralmente"),
        QStringLiteral("[010] Tributada e com cobrança do ICMS por substituição tributária"),
        QStringLiteral("[020] Com redução de base de cálculo"),
        QStringLiteral("[030] Isenta ou não tributada e com cobrança do ICMS por substituição tributária"),
        QStringLiteral("[040] Isenta"),
        QStringLiteral("[041] Não tributa"),
        QStringLiteral("[050] Suspensão"),
        QStringLiteral("[060] Cobrado anteriormente por substituição tributária"),
        QStringLiteral("[070] Com redução de base de cálculo e cobrança do ICMS por substituição tributária"),
        QStringLiteral("[090] Outros"),
    };
    const QStringList csosn = {
        QStringLiteral("[101] Tributada pelo Simples Nacional com permissão de crédito"),
        QStringLiteral("[102] Tributada pelo Simples Nacional sem permissão de crédito"),
        QStringLiteral("[103] Isenção do Simples Nacional para faixa de receita bruta"),
        QStringLiteral("[201] Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por "
                       "Substituição Tributária"),
        QStringLiteral("[202] Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por "
                       "Substituição Tributária"),
        QStringLiteral("[203] Isenção do Simples Nacional para faixa de receita bruta e com cobrança do ICMS por "
                       "Substituição Tributária"),
        QStringLiteral("[300] Imune"),
        QStringLiteral("[400] Não tributada pelo Simples Nacional"),
        QStringLiteral("[500] ICMS cobrado anteriormente por substituição tributária (substituido) ou por antecipação"),
        QStringLiteral("[900] Outros"),
    };
    for (const QString &t : normal ? cst : csosn) {
        auto *item = new QListWidgetItem(t, clbCSTs);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString TfrmFortes::EscolherPasta()
{
    const QString pasta =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Selecionar pasta para geração do Fortes."));
    return pasta.isEmpty() ? QString() : QDir::toNativeSeparators(pasta) + QDir::separator();
}

void TfrmFortes::btnLocalClick()
{
    const QString p = EscolherPasta();
    if (!p.isEmpty()) {
        edtLocal->setText(p);
    }
}

void TfrmFortes::btnLocalArquivoClick()
{
    const QString p = EscolherPasta();
    if (!p.isEmpty()) {
        edtLocalIIV->setText(p);
    }
}

void TfrmFortes::BtnOkClick()
{
    TCursorEspera espera;
    TConexao &c = Conexao();
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty()) {
        ShowMessageBox(QStringLiteral("Informe o código da empresa."), kCaption, MsgFlags::Information);
        edtCodigo->setFocus();
        return;
    }
    if (!PastaValida(edtLocal->text())) {
        ShowMessageBox(QStringLiteral("Selecione uma pasta de destino válida!"), kCaption, MsgFlags::Information);
        btnLocal->setFocus();
        return;
    }
    if (!(cbEntradasNF->isChecked() || cbSaidasNF->isChecked() || cbCTCs->isChecked() || cbSaidaISS->isChecked() ||
          cbEntradaISS->isChecked())) {
        ShowMessageBox(QStringLiteral("Selecione pelo menos um arquivo para exportação"), kCaption,
                       MsgFlags::Information);
        cbEntradasNF->setFocus();
        return;
    }
    QString estabelecimento = edtEstabelecimento->text().trimmed();
    if (estabelecimento.isEmpty()) {
        estabelecimento = Empresa.CNPJ.mid(8, 4);
    }
    // Both become parts of file names.
    if (!TFortes::NomeValido(codigo) || (!estabelecimento.isEmpty() && !TFortes::NomeValido(estabelecimento))) {
        ShowMessageBox(QStringLiteral("O código da empresa e o estabelecimento devem ter apenas letras, números, \"-\" "
                                      "e \"_\"."),
                       kCaption, MsgFlags::Information);
        edtCodigo->setFocus();
        return;
    }
    if (Empresa.Contador.EMail.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("O email do contador está em branco.\rPor favor informe o email do contador para "
                                      "gerar o arquivo"),
                       kCaption, MsgFlags::Information);
        const QString email =
            InputBox(QStringLiteral("E-mail"), QStringLiteral("Informe o email do contador."), QString()).trimmed();
        if (!(email.contains(QLatin1Char('@')) && email.contains(QLatin1String(".com")))) {
            ShowMessageBox(QStringLiteral("E-mail inválido"), kCaption, MsgFlags::Information);
            return;
        }
        TUnidadeTrabalho u(c, this);
        ExecuteSQL(c, QStringLiteral("UPDATE empresa SET contadorEMail = :email"), false,
                   {{QStringLiteral("email"), email}});
        u.Confirmar();
        Empresa.Contador.EMail = email;
    }

    {
        TUnidadeTrabalho u(c, this);
        SetCfgDate(c, Cfg::fortes_dtInicio, dtpInicio->date());
        SetCfgDate(c, Cfg::fortes_dtFim, dtpFim->date());
        SetCfgText(c, Cfg::fortes_codigo, codigo);
        SetCfgText(c, Cfg::fortes_estabele, edtEstabelecimento->text().trimmed());
        SetCfgText(c, Cfg::fortes_local, edtLocal->text());
        SetCfgInt(c, Cfg::fortes_OrigemCSTs, cbCSTs->currentIndex());
        SetCfgBool(c, Cfg::fortes_nfEntrada, cbEntradasNF->isChecked());
        SetCfgBool(c, Cfg::fortes_nfSaida, cbSaidasNF->isChecked());
        SetCfgBool(c, Cfg::fortes_issEntrada, cbEntradaISS->isChecked());
        SetCfgBool(c, Cfg::fortes_issSaida, cbSaidaISS->isChecked());
        SetCfgBool(c, Cfg::fortes_ctc, cbCTCs->isChecked());
        SetCfgBool(c, Cfg::fortes_IncluirXML, cbIncluirXML->isChecked());
        u.Confirmar();
    }

    TFortes fortes(c);
    fortes.PausaInicio = PausaInicio;
    fortes.PausaPasso = PausaPasso;
    fortes.NomeSistemaOrigem = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    fortes.CodigoFortes = codigo;
    fortes.Estabelecimento = estabelecimento;
    fortes.RazaoSocial = Empresa.RazaoSocial;
    fortes.DataInicio = dtpInicio->date();
    fortes.DataFim = dtpFim->date();
    fortes.GerarEntradas = cbEntradasNF->isChecked();
    fortes.GerarSaidasNF = cbSaidasNF->isChecked();
    fortes.GerarISSEntradas = cbEntradaISS->isChecked();
    fortes.GerarISSSaidas = cbSaidaISS->isChecked();
    fortes.GerarCTCs = cbCTCs->isChecked();
    fortes.Comentario = QStringLiteral("Versão: ") + GetFileVersion();
    QString pasta = edtLocal->text();
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QDir::separator())) {
        pasta += QDir::separator();
    }
    if (fortes.Salvar(pasta).isEmpty()) {
        return;
    }

    {
        TUnidadeTrabalho u(c, this);
        const QString mes = QDate::currentDate().toString(QStringLiteral("MM/yyyy"));
        SetCfgText(c, Cfg::InfoGeral_MesSPED, mes);
        SetCfgText(c, Cfg::InfoGeral_mes_sped_gerado_automatico, mes);
        u.Confirmar();
    }
    if (DM1 && DM1->TimerSPED) {
        DM1->TimerSPED->stop();
    }

    const QString periodo = dtpFim->date().toString(QStringLiteral("MM/yyyy"));
    const QString arquivo =
        pasta + QStringLiteral("FORTES_") + dtpFim->date().toString(QStringLiteral("MM_yyyy")) + QStringLiteral(".rar");
    QStringList lista = fortes.ArqGerados();
    if (cbIncluirXML->isChecked() && !PastasXML) {
        // The files go without the XMLs, and the user is told why.
        AvisarGanchoAusente(QStringLiteral("A leitura dos XMLs do período"), kCaption);
    } else if (cbIncluirXML->isChecked()) {
        for (const TReturnList<QString> &r : PastasXML(c, dtpInicio->date(), dtpFim->date())) {
            if (r.HasError) {
                if (!r.Mensage.isEmpty()) {
                    ShowMessageBox(r.Mensage, kCaption, MsgFlags::Error);
                }
            } else if (r.Value) {
                lista << *r.Value;
            }
        }
    }
    bool compactou = false;
    try {
        compactou = ZipFiles(lista, arquivo, 3);
    } catch (const std::exception &) {
        compactou = false;
    }
    if (!compactou) {
        ShowTimedMessage(
            QStringLiteral("Falha ao enviar o arquivo.\rOuve um erro ao tentar compactar o(s) arquivo(s).\r"
                           "Por favor entre em contato com o suporte técnico"),
            kCaption, 2);
        return;
    }
    UltimoArquivo = arquivo;
    TReturnBoolean envio;
    if (EnviarArquivo) {
        EnviarArquivo(arquivo, periodo, c, envio);
    } else {
        envio.Mensage = QStringLiteral("O envio do arquivo não está disponível nesta instalação.");
    }
    if (envio.HasError) {
        ShowTimedMessage(envio.Mensage, kCaption, 2);
        return;
    }
    if (EnviarAviso) {
        EnviarAviso(fortes);
    } else {
        fortes.EnvEmail();
    }
}

void TfrmFortes::AtualizarTotal()
{
    lblTotal->setText(QStringLiteral("Total: R$ ") + EstoqueFortes::Total(m_modelo->linhas).toBrazilian(2));
}

void TfrmFortes::btnFiltrarClick()
{
    TCursorEspera espera;
    QStringList codigos;
    for (int i = 0; i < clbCSTs->count(); ++i) {
        const QListWidgetItem *item = clbCSTs->item(i);
        if (item->checkState() == Qt::Checked) {
            codigos << item->text().mid(1, item->text().indexOf(QLatin1Char(']')) - 1);
        }
    }
    m_modelo->Trocar(EstoqueFortes::FiltrarInventario(Conexao(), dtpFimIIV->date(), codigos, cbCSTCadastro->isChecked(),
                                                      cbPrecoCusto->isChecked()));
    if (m_modelo->rowCount() > 0) {
        grdInventario->setCurrentIndex(m_modelo->index(0, 0));
    }
    AtualizarTotal();
}

TReturnObjLst<TIivDto> TfrmFortes::MontarListaIIV()
{
    const QString motivo = QStringLiteral("0%1").arg(rgMotivo->checkedId() + 1);
    // The CSOSN fields only when the stored codes are CSOSNs (CRT 1 and 4): under CRT 2 they are
    // origin and CST, which go in fields 8 and 9 as under CRT 3.
    return EstoqueFortes::MontarListaIIV(m_modelo->linhas, !RegimeICMS::UsaCST(Empresa.CRT), Empresa.CNPJ,
                                         dtpFimIIV->date(), motivo);
}

void TfrmFortes::btnIIVClick()
{
    if (!PastaValida(edtLocalIIV->text())) {
        ShowMessageBox(QStringLiteral("Selecione uma pasta de destino válida!"), kCaption, MsgFlags::Information);
        btnLocalArquivo->setFocus();
        return;
    }
    if (m_modelo->linhas.isEmpty()) {
        ShowMessageBox(QStringLiteral("Flitre os produtos que devem constar no inventário"), kCaption,
                       MsgFlags::Information);
        btnFiltrar->setFocus();
        return;
    }
    const QString codigo = edtCodigoIIV->text().trimmed();
    if (!TFortes::NomeValido(codigo)) {
        ShowMessageBox(QStringLiteral("O código da empresa deve ter apenas letras, números, \"-\" e \"_\"."), kCaption,
                       MsgFlags::Information);
        edtCodigoIIV->setFocus();
        return;
    }
    TConexao &c = Conexao();
    const QString motivo = QStringLiteral("0%1").arg(rgMotivo->checkedId() + 1);
    {
        TUnidadeTrabalho u(c, this);
        SetCfgDate(c, Cfg::fortes_dtFim, dtpFimIIV->date());
        SetCfgText(c, Cfg::fortes_codigo, codigo);
        SetCfgText(c, Cfg::fortes_local, edtLocalIIV->text());
        SetCfgText(c, Cfg::fortes_motivo, motivo);
        u.Confirmar();
    }
    TReturnObjLst<TIivDto> lista = MontarListaIIV();
    if (lista.HasError) {
        grdInventario->setFocus();
        ShowMessageBox(lista.Mensage, kCaption, MsgFlags::Error);
        return;
    }
    TEstoqueFortes estoque(c);
    estoque.PausaInicio = PausaInicio;
    estoque.PausaPasso = PausaPasso;
    estoque.NomeSistemaOrigem = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    estoque.CodigoFortes = codigo;
    estoque.DataInicio = estoque.DataFim = dtpFimIIV->date();
    estoque.Comentario = QStringLiteral("Sem comentarios.");
    estoque.SetListaIIV(lista.Value.get());
    QString pasta = edtLocalIIV->text();
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QDir::separator())) {
        pasta += QDir::separator();
    }
    estoque.Salvar(pasta);
}
