#include "shell/ui/UfrmConfiguracoesLivres.h"

#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/Exception.h"
#include "core/ui/RadioGroupEx.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/ui/UBaseForm.h"
#include "shell/UVariaveisGlobais.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

const QString UfrmConfiguracoesLivres_Titulo = QStringLiteral("Configurações");

// The leaf accounts of the cash chart of one entry type; kind 1 the transfer accounts, 2 the others.
QStringList UfrmConfiguracoesLivres_ContasCaixa(TConexao &conexao, const char *tipoLancamento, int tipoLista)
{
    const QString sql = QStringLiteral("SELECT codContasCaixa, descricao FROM contas_caixa WHERE tipo = 'L' AND "
                                       "tipoLancamento = '%1' AND tpTransferencia = %2 ORDER BY codContasCaixa")
                            .arg(QLatin1String(tipoLancamento))
                            .arg(tipoLista == 1 ? 1 : 0);
    return ListFromQuery(conexao.Db(), sql, QStringLiteral("codContasCaixa"), false, QString(),
                         QStringLiteral("descricao"));
}

// The code of the chosen coded item; `semEscolha` when nothing or an item without a key is chosen.
QString UfrmConfiguracoesLivres_Codigo(const TComboBoxEx2 *cb, const QString &semEscolha = QString())
{
    if (cb->currentIndex() < 0 || !cb->currentText().contains(QLatin1Char(']'))) {
        return semEscolha;
    }
    return cb->GetCode().toString();
}

// The code of the chosen item, "0" for none or the first item (which stands for all or the default).
QString UfrmConfiguracoesLivres_CodigoOuZero(const TComboBoxEx2 *cb)
{
    if (cb->currentIndex() <= 0) {
        return QStringLiteral("0");
    }
    return UfrmConfiguracoesLivres_Codigo(cb, QStringLiteral("0"));
}

// Writes one value as stored text; scrambled entries are scrambled, secrets protected by SetConfig.
void UfrmConfiguracoesLivres_Grava(TConexao &conexao, const TCfgChave &k, const QString &texto)
{
    if (k.entrada->tipo == Cfg::Embaralhado) {
        SetCfgText(conexao, k, texto);
    } else {
        SetConfig(k.grupo, k.chave, texto, false, conexao);
    }
}

QString UfrmConfiguracoesLivres_Booleano(const QCheckBox *cb)
{
    return cb->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

// The number typed in a numeric edit as stored text: digits, or the decimal comma.
QString UfrmConfiguracoesLivres_Numero(const TEditNumericEx *edt, int decimais)
{
    bool ok = false;
    const double v = EditEx_ParseNumber(edt->text().trimmed(), &ok);
    if (decimais == 0) {
        return QString::number(ok ? qRound64(v) : 0);
    }
    return CurrencyToText(TextToCurrency(ok ? edt->text().trimmed() : QStringLiteral("0")));
}

QPushButton *UfrmConfiguracoesLivres_Botao(const QString &nome, const QString &texto, const QString &dica)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(nome);
    b->setToolTip(dica);
    return b;
}

template <class T> T *UfrmConfiguracoesLivres_Nomeado(T *w, const char *nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

TTextEditBaseEx *UfrmConfiguracoesLivres_Senha(const char *nome)
{
    auto *e = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, nome);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

TEditNumericEx *UfrmConfiguracoesLivres_Numerico(const char *nome, int decimais, int maxLength)
{
    auto *e = UfrmConfiguracoesLivres_Nomeado(new TEditNumericEx, nome);
    e->SetDecimais(decimais);
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
    }
    return e;
}

// The device files of this machine through which a matrix printer can be reached directly
// (the parallel, USB and serial ports), offered beside the printers the system knows.
QStringList UfrmConfiguracoesLivres_Portas()
{
    QStringList portas;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString &f : dev.entryList({QStringLiteral("lp*"), QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*")},
                                          QDir::System | QDir::Files)) {
        portas << dev.filePath(f);
    }
    const QDir usb(QStringLiteral("/dev/usb"));
    for (const QString &f : usb.entryList({QStringLiteral("lp*")}, QDir::System | QDir::Files)) {
        portas << usb.filePath(f);
    }
    return portas;
}

// The grid's editor: an editable list with the machine's printers (first column) or ports.
class UfrmConfiguracoesLivres_Editor : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *cb = new QComboBox(parent);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->addItems(index.column() == 0 ? QPrinterInfo::availablePrinterNames() : UfrmConfiguracoesLivres_Portas());
        cb->lineEdit()->setMaxLength(index.column() == 0 ? 50 : 500);
        return cb;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
};

QString UfrmConfiguracoesLivres_Arquivo(QWidget *parent, const QString &titulo, const QString &filtro)
{
    if (TfrmConfiguracoesLivres::EscolherArquivo) {
        return TfrmConfiguracoesLivres::EscolherArquivo(parent, titulo, filtro);
    }
    return QFileDialog::getOpenFileName(parent, titulo, QString(), filtro);
}

QString UfrmConfiguracoesLivres_Pasta(QWidget *parent, const QString &titulo)
{
    if (TfrmConfiguracoesLivres::EscolherPasta) {
        return TfrmConfiguracoesLivres::EscolherPasta(parent, titulo);
    }
    return QFileDialog::getExistingDirectory(parent, titulo);
}

} // namespace

// The matrix-printer rows while the screen is open: read from the settings table when it opens,
// edited here, and written by "Salvar" only, so that "Cancelar" leaves the table as it was.
class TfrmConfiguracoesLivres_Impressoras : public QAbstractTableModel
{
public:
    struct Linha
    {
        QString impressora, comunicacao; // as shown
        QString postadaImp, postadaCom;  // as last accepted
        QString chaveOriginal;           // the row's key in the table; empty for a new row
        bool postada = false;            // accepted at least once
    };

    using QAbstractTableModel::QAbstractTableModel;

    void Carregar(TConexao &conexao)
    {
        beginResetModel();
        m_linhas.clear();
        m_excluidas.clear();
        TDataSet q(&conexao);
        q.SetSQL(QStringList{QStringLiteral("SELECT chave AS Impressora, valor AS \"Comunicação\" FROM configuracoes"),
                             QStringLiteral("WHERE grupo = \"IMPRESSORAMATRICIAL\"")});
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            Linha l;
            l.impressora = l.postadaImp = l.chaveOriginal = q.Fields(0)->AsString();
            l.comunicacao = l.postadaCom = q.Fields(1)->AsString();
            l.postada = true;
            m_linhas << l;
        }
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_linhas.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
            return QVariant();
        }
        const Linha &l = m_linhas[index.row()];
        return index.column() == 0 ? l.impressora : l.comunicacao;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return section == 0 ? QStringLiteral("Impressora") : QStringLiteral("Comunicação");
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) {
            return false;
        }
        Linha &l = m_linhas[index.row()];
        const QString texto = value.toString().left(index.column() == 0 ? 50 : 500);
        (index.column() == 0 ? l.impressora : l.comunicacao) = texto;
        emit dataChanged(index, index);
        return true;
    }

    int Acrescentar()
    {
        const int row = int(m_linhas.size());
        beginInsertRows(QModelIndex(), row, row);
        m_linhas << Linha{};
        endInsertRows();
        return row;
    }
    void Excluir(int row)
    {
        if (row < 0 || row >= m_linhas.size()) {
            return;
        }
        if (!m_linhas[row].chaveOriginal.isEmpty()) {
            m_excluidas << m_linhas[row].chaveOriginal;
        }
        Remover(row);
    }
    // Accepts the row's edit, or refuses it with the message and puts back what was accepted
    // before (a row never accepted goes away). True when accepted or nothing was pending.
    bool Postar(int row)
    {
        // Removing a row moves the grid's current row, which posts the row it leaves: not this one again.
        if (m_removendo || row < 0 || row >= m_linhas.size()) {
            return true;
        }
        Linha &l = m_linhas[row];
        if (l.postada && l.impressora == l.postadaImp && l.comunicacao == l.postadaCom) {
            return true;
        }
        QString mensagem;
        if (l.impressora.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Digite o nome da Impressora.");
        } else if (l.comunicacao.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Digite o endereço da Impressora.");
        }
        if (mensagem.isEmpty()) {
            l.postadaImp = l.impressora;
            l.postadaCom = l.comunicacao;
            l.postada = true;
            return true;
        }
        ShowMessageBox(mensagem, QString(), 0);
        if (!l.postada) {
            Remover(row);
        } else {
            l.impressora = l.postadaImp;
            l.comunicacao = l.postadaCom;
            emit dataChanged(index(row, 0), index(row, 1));
        }
        return false;
    }

    // Deletes, changes and inserts on the connection, with the grid's own statements.
    void Gravar(TConexao &conexao)
    {
        QSqlQuery q(conexao.Db());
        const QStringList del{QStringLiteral("DELETE FROM configuracoes"), QStringLiteral("WHERE"),
                              QStringLiteral("  configuracoes.grupo = \"IMPRESSORAMATRICIAL\" AND"),
                              QStringLiteral("  configuracoes.chave = :Impressora")};
        const QStringList upd{QStringLiteral("UPDATE configuracoes SET"),
                              QStringLiteral("  grupo = \"IMPRESSORAMATRICIAL\","),
                              QStringLiteral("  chave = :Impressora,"),
                              QStringLiteral("  valor = :Comunicacao"),
                              QStringLiteral("WHERE"),
                              QStringLiteral("  configuracoes.grupo = \"IMPRESSORAMATRICIAL\" AND"),
                              QStringLiteral("  configuracoes.chave = :OLD_Impressora")};
        const QStringList ins{QStringLiteral("INSERT INTO configuracoes"), QStringLiteral("  (grupo, chave, valor)"),
                              QStringLiteral("VALUES"),
                              QStringLiteral("  (\"IMPRESSORAMATRICIAL\", :Impressora, :Comunicacao)")};
        for (const QString &chave : std::as_const(m_excluidas)) {
            ExecNamedSQL(q, del.join(QLatin1Char('\n')), [&](const QString &) { return QVariant(chave); });
        }
        for (const Linha &l : std::as_const(m_linhas)) {
            if (!l.postada) {
                continue;
            }
            const auto param = [&](const QString &nome) -> QVariant {
                if (nome.compare(QLatin1String("OLD_Impressora"), Qt::CaseInsensitive) == 0) {
                    return l.chaveOriginal;
                }
                return nome.compare(QLatin1String("Impressora"), Qt::CaseInsensitive) == 0 ? l.postadaImp
                                                                                           : l.postadaCom;
            };
            if (l.chaveOriginal.isEmpty()) {
                ExecNamedSQL(q, ins.join(QLatin1Char('\n')), param);
            } else {
                ExecNamedSQL(q, upd.join(QLatin1Char('\n')), param);
            }
        }
    }

    QList<QPair<QString, QString>> Linhas() const
    {
        QList<QPair<QString, QString>> out;
        for (const Linha &l : m_linhas) {
            out << qMakePair(l.impressora, l.comunicacao);
        }
        return out;
    }

private:
    void Remover(int row)
    {
        m_removendo = true;
        beginRemoveRows(QModelIndex(), row, row);
        m_linhas.removeAt(row);
        endRemoveRows();
        m_removendo = false;
    }

    QList<Linha> m_linhas;
    QStringList m_excluidas;
    bool m_removendo = false;
};

TfrmConfiguracoesLivres::TfrmConfiguracoesLivres(QWidget *parent) : TfrmConfiguracoesLivres(*DM1->ZConnection, parent)
{
}

TfrmConfiguracoesLivres::TfrmConfiguracoesLivres(TConexao &conexao, QWidget *parent)
    : QWidget(parent), m_conexao(conexao), m_impressoras(new TfrmConfiguracoesLivres_Impressoras(this))
{
    setWindowTitle(UfrmConfiguracoesLivres_Titulo);
    setMinimumSize(632, 635);
    resize(626, 607);
    montar();
    try {
        carregar();
        m_carregado = true;
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    // Saving what a failed load left on screen would overwrite the settings with blanks.
    btnSalvar->setEnabled(m_carregado);
}

TfrmConfiguracoesLivres::~TfrmConfiguracoesLivres() = default;

QStringList TfrmConfiguracoesLivres::HorasAgendamento()
{
    QStringList horas;
    QTime t(6, 30, 0);
    do {
        t = t.addSecs(30 * 60);
        horas << t.toString(QStringLiteral("hh:mm:ss"));
    } while (t != QTime(22, 0, 0));
    return horas;
}

// ---------------------------------------------------------------- layout

void TfrmConfiguracoesLivres::montar()
{
    pcConfiguracoes = UfrmConfiguracoesLivres_Nomeado(new QTabWidget, "pcConfiguracoes");
    pcConfiguracoes->setUsesScrollButtons(false);
    pcConfiguracoes->addTab(tsGeral = montarGeral(), QStringLiteral("Geral"));
    pcConfiguracoes->addTab(tsNFe = montarNFe(), QStringLiteral("NFe"));
    pcConfiguracoes->addTab(tsContas = montarContas(), QStringLiteral("Contas"));
    pcConfiguracoes->addTab(tsVendas = montarVendas(), QStringLiteral("Vendas"));
    pcConfiguracoes->addTab(tsOrdemServico = montarOrdemServico(), QStringLiteral("Ordem de servico"));
    pcConfiguracoes->addTab(tsEstoque = montarEstoque(), QStringLiteral("Estoque"));
    pcConfiguracoes->addTab(tsEmail = montarEmail(), QStringLiteral("Email"));
    pcConfiguracoes->addTab(tsImpressorasMatriciais = montarImpressoras(), QStringLiteral("Impressoras Matriciais"));
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    tsNFe->setObjectName(QStringLiteral("tsNFe"));
    tsContas->setObjectName(QStringLiteral("tsContas"));
    tsVendas->setObjectName(QStringLiteral("tsVendas"));
    tsOrdemServico->setObjectName(QStringLiteral("tsOrdemServico"));
    tsEstoque->setObjectName(QStringLiteral("tsEstoque"));
    tsEmail->setObjectName(QStringLiteral("tsEmail"));
    tsImpressorasMatriciais->setObjectName(QStringLiteral("tsImpressorasMatriciais"));
    pcConfiguracoes->setCurrentWidget(tsGeral);

    btnCancelar = UfrmConfiguracoesLivres_Botao(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"),
                                                QStringLiteral("Cancelar e Sair"));
    btnSalvar = UfrmConfiguracoesLivres_Botao(QStringLiteral("btnSalvar"), QStringLiteral("Salvar"),
                                              QStringLiteral("Salvar e Sair"));
    connect(btnCancelar, &QPushButton::clicked, this, Protegido(this, "btnCancelarClick", [this] { Cancelar(); }));
    connect(btnSalvar, &QPushButton::clicked, this, Protegido(this, "btnSalvarClick", [this] { Salvar(); }));

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnSalvar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcConfiguracoes);
    layout->addLayout(botoes);
}

QWidget *TfrmConfiguracoesLivres::montarGeral()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    const auto check = [&](QCheckBox *&cb, const char *nome, const QString &texto) {
        cb = UfrmConfiguracoesLivres_Nomeado(new QCheckBox(texto), nome);
        v->addWidget(cb);
    };
    check(cbAlterarPrecoCompra, "cbAlterarPrecoCompra", QStringLiteral("Alterar Preço de Compra Automaticamente"));
    check(cbBloquearCpfCnpjRepetido, "cbBloquearCpfCnpjRepetido", QStringLiteral("Bloquear CPF/CNPJ repetidos"));
    check(cbNaoExigirCpfCnpj, "cbNaoExigirCpfCnpj", QStringLiteral("Não exigir CPF/CNPJ"));
    check(cbOtimizarListaProdutos, "cbOtimizarListaProdutos", QStringLiteral("Otimizar Consulta de Produtos"));
    check(cbControleDoCaixa, "cbControleDoCaixa", QStringLiteral("Usar Controle do Caixa"));
    check(cbBatimentoDoCaixa, "cbBatimentoDoCaixa", QStringLiteral("Usar Batimento do Caixa"));
    check(cbInformarMotivoDiferenca, "cbInformarMotivoDiferenca", QStringLiteral("Informar Motivo da Diferença"));
    check(cbCartaoFidelidade, "cbCartaoFidelidade", QStringLiteral("Ativar cartão fidelidade"));
    connect(cbControleDoCaixa, &QCheckBox::toggled, this,
            Protegido(this, "cbControleDoCaixaClick", [this] { regraCaixa(); }));
    connect(cbBatimentoDoCaixa, &QCheckBox::toggled, this,
            Protegido(this, "cbBatimentoDoCaixaClick", [this] { regraCaixa(); }));
    connect(cbCartaoFidelidade, &QCheckBox::toggled, this,
            Protegido(this, "cbCartaoFidelidadeClick", [this] { regraFidelidade(); }));

    gbCartaoFidelidade =
        UfrmConfiguracoesLivres_Nomeado(new QGroupBox(QStringLiteral("Cartão fidelidade")), "gbCartaoFidelidade");
    auto *f = new QFormLayout(gbCartaoFidelidade);
    edtPontosPorValorPago = UfrmConfiguracoesLivres_Numerico("edtPontosPorValorPago", 0, 4);
    edtValidadePontos = UfrmConfiguracoesLivres_Numerico("edtValidadePontos", 0, 4);
    edtPontosPorValorDeVenda = UfrmConfiguracoesLivres_Numerico("edtPontosPorValorDeVenda", 0, 4);
    cbNatOpFidelidade = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbNatOpFidelidade");
    cbCfopFidelidade = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbCfopFidelidade");
    edtInfAdFisco = UfrmConfiguracoesLivres_Nomeado(new TEditEx, "edtInfAdFisco");
    f->addRow(QStringLiteral("Pontos por valor pago"), edtPontosPorValorPago);
    f->addRow(QStringLiteral("Validade (meses)"), edtValidadePontos);
    f->addRow(QStringLiteral("Pontos por valor de venda"), edtPontosPorValorDeVenda);
    f->addRow(QStringLiteral("Natureza de Operação"), cbNatOpFidelidade);
    f->addRow(QStringLiteral("CFOP"), cbCfopFidelidade);
    f->addRow(QStringLiteral("Inf. Ad. Fisco"), edtInfAdFisco);
    v->addWidget(gbCartaoFidelidade);
    // Reads the database: with the connection gone the message is shown and the screen stays.
    connect(cbNatOpFidelidade, &QComboBox::currentIndexChanged, this,
            Protegido(this, "cbNatOpFidelidadeChange", [this] {
                if (m_carregado) {
                    carregarCfops();
                }
            }));

    gbAgendamento =
        UfrmConfiguracoesLivres_Nomeado(new QGroupBox(QStringLiteral("Agendamento de Serviços")), "gbAgendamento");
    auto *fa = new QFormLayout(gbAgendamento);
    cbPrimeiroAgendamento = UfrmConfiguracoesLivres_Nomeado(new QComboBox, "cbPrimeiroAgendamento");
    cbUltimoAgendamento = UfrmConfiguracoesLivres_Nomeado(new QComboBox, "cbUltimoAgendamento");
    fa->addRow(QStringLiteral("Primeiro Agendamento"), cbPrimeiroAgendamento);
    fa->addRow(QStringLiteral("Último Agendamento"), cbUltimoAgendamento);
    gbAgendamento->setVisible(false);
    v->addWidget(gbAgendamento);

    gbConsultaCEP = UfrmConfiguracoesLivres_Nomeado(new QGroupBox(QStringLiteral("Consulta de CEP")), "gbConsultaCEP");
    auto *fc = new QFormLayout(gbConsultaCEP);
    edtCepURL = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, "edtCepURL");
    edtCepURL->setToolTip(QStringLiteral("Endereço https:// do serviço; {cep} é trocado pelo CEP"));
    edtCepUsuario = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, "edtCepUsuario");
    edtCepSenha = UfrmConfiguracoesLivres_Senha("edtCepSenha");
    edtCepTempoLimite = UfrmConfiguracoesLivres_Numerico("edtCepTempoLimite", 0, 3);
    fc->addRow(QStringLiteral("Endereço do serviço"), edtCepURL);
    fc->addRow(QStringLiteral("Usuário"), edtCepUsuario);
    fc->addRow(QStringLiteral("Senha"), edtCepSenha);
    fc->addRow(QStringLiteral("Tempo limite (s)"), edtCepTempoLimite);
    v->addWidget(gbConsultaCEP);
    v->addStretch();
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarNFe()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *gb = new QGroupBox(QStringLiteral("Tipo de emissão NFe / NFCe"));
    auto *f = new QFormLayout(gb);
    edtArqConfigUniNFe = UfrmConfiguracoesLivres_Nomeado(new TButtonEditEx, "edtArqConfigUniNFe");
    cbTpEmissao = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbTpEmissao");
    edtMotivoContingencia = UfrmConfiguracoesLivres_Nomeado(new TEditEx, "edtMotivoContingencia");
    f->addRow(QStringLiteral("Arquivo de configuração UniNFe"), edtArqConfigUniNFe);
    f->addRow(QStringLiteral("Tipo"), cbTpEmissao);
    f->addRow(QStringLiteral("Motivo Contigência"), edtMotivoContingencia);
    v->addWidget(gb);
    connect(edtArqConfigUniNFe, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnArqConfigUniNFeClick", [this] { btnArqConfigUniNFeClick(); }));

    auto *f2 = new QFormLayout;
    edtPastaSchemas = UfrmConfiguracoesLivres_Nomeado(new TButtonEditEx, "edtPastaSchemas");
    f2->addRow(QStringLiteral("Pasta de Schemas"), edtPastaSchemas);
    v->addLayout(f2);
    connect(edtPastaSchemas, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnPastaSchemasClick", [this] { btnPastaSchemasClick(); }));

    pcCertificado = UfrmConfiguracoesLivres_Nomeado(new QTabWidget, "pcCertificado");
    tsCertificadoA1 = UfrmConfiguracoesLivres_Nomeado(new QWidget, "tsCertificadoA1");
    tsCertificadoA3 = UfrmConfiguracoesLivres_Nomeado(new QWidget, "tsCertificadoA3");
    auto *fa1 = new QFormLayout(tsCertificadoA1);
    edtCaminhoCertificado = UfrmConfiguracoesLivres_Nomeado(new TButtonEditEx, "edtCaminhoCertificado");
    edtSenhaCertificado = UfrmConfiguracoesLivres_Senha("edtSenhaCertificado");
    fa1->addRow(QStringLiteral("Caminho"), edtCaminhoCertificado);
    fa1->addRow(QStringLiteral("Senha"), edtSenhaCertificado);
    auto *fa3 = new QFormLayout(tsCertificadoA3);
    edtNumeroSerieCertificado = UfrmConfiguracoesLivres_Nomeado(new TButtonEditEx, "edtNumeroSerieCertificado");
    cbHttpIndy = UfrmConfiguracoesLivres_Nomeado(new QCheckBox(QStringLiteral("HTTP Indy")), "cbHttpIndy");
    fa3->addRow(QStringLiteral("Número de série do certificado"), edtNumeroSerieCertificado);
    fa3->addRow(cbHttpIndy);
    pcCertificado->addTab(tsCertificadoA1, QStringLiteral("Certificado A1"));
    pcCertificado->addTab(tsCertificadoA3, QStringLiteral("Certificado A1-A3"));
    v->addWidget(pcCertificado);
    connect(edtCaminhoCertificado, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnCaminhoCertificadoClick", [this] { btnCaminhoCertificadoClick(); }));
    connect(edtNumeroSerieCertificado, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnNumeroSerieCertificadoClick", [this] { btnNumeroSerieCertificadoClick(); }));

    auto *f3 = new QFormLayout;
    cbUsarUniDANFE = UfrmConfiguracoesLivres_Nomeado(new QCheckBox(QStringLiteral("Usar UniDANFE")), "cbUsarUniDANFE");
    edtCaminhoUniDANFE = UfrmConfiguracoesLivres_Nomeado(new TButtonEditEx, "edtCaminhoUniDANFE");
    f3->addRow(cbUsarUniDANFE);
    f3->addRow(QStringLiteral("Caminho UniDANFE"), edtCaminhoUniDANFE);
    v->addLayout(f3);
    connect(cbUsarUniDANFE, &QCheckBox::toggled, this,
            Protegido(this, "cbUsarUniDANFEClick", [this] { regraUniDANFE(); }));
    connect(edtCaminhoUniDANFE, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnCaminhoUniDANFEClick", [this] { btnCaminhoUniDANFEClick(); }));
    v->addStretch();
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarContas()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    const auto linha = [](QFormLayout *f, const QString &antes, QWidget *w, const QString &depois) {
        auto *h = new QHBoxLayout;
        h->addWidget(w);
        if (!depois.isEmpty()) {
            h->addWidget(new QLabel(depois));
        }
        h->addStretch();
        f->addRow(antes, h);
    };
    auto *gbAnt = new QGroupBox(QStringLiteral("Pgto Antecipado"));
    auto *f1 = new QFormLayout(gbAnt);
    edtDiasAntecipado = UfrmConfiguracoesLivres_Numerico("edtDiasAntecipado", 0, 3);
    edtDesconto = UfrmConfiguracoesLivres_Numerico("edtDesconto", 2, 6);
    linha(f1, QStringLiteral("Pagamento antecipado de"), edtDiasAntecipado, QStringLiteral("dias."));
    linha(f1, QStringLiteral("Desconto por dia (%)"), edtDesconto, QString());
    v->addWidget(gbAnt);

    auto *gbAbaixo = new QGroupBox(QStringLiteral("Recebimentos abaixo do valor"));
    auto *f2 = new QFormLayout(gbAbaixo);
    cbNovaParcela =
        UfrmConfiguracoesLivres_Nomeado(new QCheckBox(QStringLiteral("Gerar uma nova parcela")), "cbNovaParcela");
    edtDiasAddVencimento = UfrmConfiguracoesLivres_Numerico("edtDiasAddVencimento", 0, 3);
    f2->addRow(cbNovaParcela);
    linha(f2, QStringLiteral("Dias adicionados ao vencimento"), edtDiasAddVencimento, QString());
    v->addWidget(gbAbaixo);

    auto *gbMulta = new QGroupBox(QStringLiteral("Multa e Juros"));
    auto *f3 = new QFormLayout(gbMulta);
    edtDiasAtrazo = UfrmConfiguracoesLivres_Numerico("edtDiasAtrazo", 0, 3);
    edtMulta = UfrmConfiguracoesLivres_Numerico("edtMulta", 2, 6);
    edtJuros = UfrmConfiguracoesLivres_Numerico("edtJuros", 2, 6);
    cbMultaJurosRelatorios = UfrmConfiguracoesLivres_Nomeado(
        new QCheckBox(QStringLiteral("Calcular Multa e Juros nos Relatórios")), "cbMultaJurosRelatorios");
    linha(f3, QStringLiteral("Desconsiderar atrazos de"), edtDiasAtrazo, QStringLiteral("dias."));
    linha(f3, QStringLiteral("Multa (%)"), edtMulta, QString());
    linha(f3, QStringLiteral("Juros por dia (%)"), edtJuros, QString());
    f3->addRow(cbMultaJurosRelatorios);
    v->addWidget(gbMulta);
    v->addStretch();
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarVendas()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *radios = new QHBoxLayout;
    const auto radio = [&](TRadioGroupEx *&rg, const char *nome, const QString &titulo, const QStringList &itens) {
        rg = UfrmConfiguracoesLivres_Nomeado(new TRadioGroupEx, nome);
        rg->setTitle(titulo);
        for (int i = 0; i < itens.size(); ++i) {
            rg->AddItem(itens[i], i);
        }
        radios->addWidget(rg);
    };
    radio(rgTelaInicial, "rgTelaInicial", QStringLiteral("Tela Inicial"),
          {QStringLiteral("Nenhuma"), QStringLiteral("Venda")});
    radio(rgMostrarPrecoCusto, "rgMostrarPrecoCusto", QStringLiteral("Mostrar Preço de Custo"),
          {QStringLiteral("Sim"), QStringLiteral("Não")});
    radio(rgDesconto, "rgDesconto", QStringLiteral("Desconto"),
          {QStringLiteral("Por Venda"), QStringLiteral("Por Item")});
    v->addLayout(radios);

    auto *f = new QFormLayout;
    const auto combo = [&](TComboBoxEx2 *&cb, const char *nome, const QString &rotulo) {
        cb = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, nome);
        f->addRow(rotulo, cb);
    };
    edtSenhaDesconto = UfrmConfiguracoesLivres_Senha("edtSenhaDesconto");
    edtSenhaCliente = UfrmConfiguracoesLivres_Senha("edtSenhaCliente");
    f->addRow(QStringLiteral("Senha p\\ liberação"), edtSenhaDesconto);
    f->addRow(QStringLiteral("Senha para liberar clientes em débito"), edtSenhaCliente);
    edtMetaSemanal = UfrmConfiguracoesLivres_Nomeado(new QSpinBox, "edtMetaSemanal");
    edtMetaSemanal->setRange(0, 999999);
    f->addRow(QStringLiteral("Meta Semanal"), edtMetaSemanal);
    combo(cbModoVenda, "cbModoVenda", QStringLiteral("Modo de Venda"));
    combo(cbEstoquePadraoVenda, "cbEstoquePadraoVenda", QStringLiteral("Tabela de Estoque Padrão"));
    combo(cbTabelaPrecoPadrao, "cbTabelaPrecoPadrao", QStringLiteral("Tabela de Preço Padrão"));
    combo(cbContaCaixaVenda, "cbContaCaixaVenda", QStringLiteral("Conta Caixa padrão"));
    combo(cbContaCaixaFrete, "cbContaCaixaFrete", QStringLiteral("Conta Caixa Frete"));
    combo(cbContaCaixaComissaoTerceiros, "cbContaCaixaComissaoTerceiros",
          QStringLiteral("Conta Caixa Comissão Terceiros"));
    combo(cbContaCaixaEstorno, "cbContaCaixaEstorno", QStringLiteral("Conta Caixa Estorno"));
    combo(cbContaCaixaSuprimento, "cbContaCaixaSuprimento", QStringLiteral("Conta Caixa Suprimento"));
    combo(cbContaCaixaBatEntrada, "cbContaCaixaBatEntrada", QStringLiteral("Conta Caixa Batimento Entrada"));
    edtClienteVendaBalcao = UfrmConfiguracoesLivres_Nomeado(new TButtonEditEx, "edtClienteVendaBalcao");
    edtClienteVendaBalcao->SetReadOnlyEx(true);
    edtClienteVendaBalcao->Button()->setToolTip(QStringLiteral("Lista de Clientes (C)"));
    f->addRow(QStringLiteral("Cliente venda balcão padrão"), edtClienteVendaBalcao);
    connect(edtClienteVendaBalcao, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnClienteVendaBalcaoClick", [this] { btnClienteVendaBalcaoClick(); }));
    combo(cbCaixaPadrao, "cbCaixaPadrao", QStringLiteral("Caixa Padrão"));
    combo(cbContaCaixaRT, "cbContaCaixaRT", QStringLiteral("Conta Caixa RT"));
    combo(cbCaixaSuprimentoSangria, "cbCaixaSuprimentoSangria", QStringLiteral("Caixa Padrão Suprimento/Sangria"));
    combo(cbContaCaixaSangria, "cbContaCaixaSangria", QStringLiteral("Conta Caixa Sangria"));
    combo(cbContaCaixaBatSaida, "cbContaCaixaBatSaida", QStringLiteral("Conta Caixa Batimento Saída"));
    cbBalanca = UfrmConfiguracoesLivres_Nomeado(new QComboBox, "cbBalanca");
    cbBalanca->addItems(
        {QStringLiteral("Toledo MGV"), QStringLiteral("Toledo Manual"), QStringLiteral("Ramuza Manual")});
    f->addRow(QStringLiteral("Balança"), cbBalanca);
    combo(cbTipoComissao, "cbTipoComissao", QStringLiteral("Tipo de Comissão"));
    combo(cbContaCaixaTaxaCartao, "cbContaCaixaTaxaCartao", QStringLiteral("Conta Caixa Taxa Cartão"));
    v->addLayout(f);

    auto *checks = new QHBoxLayout;
    const auto check = [&](QCheckBox *&cb, const char *nome, const QString &texto) {
        cb = UfrmConfiguracoesLivres_Nomeado(new QCheckBox(texto), nome);
        checks->addWidget(cb);
    };
    check(cbHabilitarDadosVeiculo, "cbHabilitarDadosVeiculo", QStringLiteral("Habilitar dados de Veículos"));
    check(cbGerarEntrega, "cbGerarEntrega", QStringLiteral("Gerar Entrega"));
    check(cbGerarCarnePromissoria, "cbGerarCarnePromissoria", QStringLiteral("Gerar Carnê e Promissoria"));
    check(cbBloquearFinalizacao, "cbBloquearFinalizacao", QStringLiteral("Bloquear Finalização"));
    v->addLayout(checks);
    v->addWidget(new QLabel(QStringLiteral("Obs. Adicional:")));
    mmObsAdicional = UfrmConfiguracoesLivres_Nomeado(new QPlainTextEdit, "mmObsAdicional");
    connect(mmObsAdicional, &QPlainTextEdit::textChanged, this, Protegido(this, "mmObsAdicionalChange", [this] {
                // At most 500 characters, as the column holds.
                const QString t = mmObsAdicional->toPlainText();
                if (t.size() > 500) {
                    mmObsAdicional->setPlainText(t.left(500));
                    mmObsAdicional->moveCursor(QTextCursor::End);
                }
            }));
    v->addWidget(mmObsAdicional);
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarOrdemServico()
{
    auto *page = new QWidget;
    auto *f = new QFormLayout(page);
    cbOperadorOS = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbOperadorOS");
    cbStatusOS = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbStatusOS");
    f->addRow(QStringLiteral("Operador padrão"), cbOperadorOS);
    f->addRow(QStringLiteral("Status inicial"), cbStatusOS);
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarEstoque()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *f = new QFormLayout;
    cbEstoqueUSO = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbEstoqueUSO");
    cbEstoqueEnt = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbEstoqueEnt");
    cbEstoqueSaida = UfrmConfiguracoesLivres_Nomeado(new TComboBoxEx2, "cbEstoqueSaida");
    f->addRow(QStringLiteral("Tabela de Estoque USO/CONSUMO"), cbEstoqueUSO);
    f->addRow(QStringLiteral("Tabela de Estoque Entrada NFe"), cbEstoqueEnt);
    f->addRow(QStringLiteral("Tabela de Estoque Saída NFe"), cbEstoqueSaida);
    v->addLayout(f);
    auto *gb = new QGroupBox(QStringLiteral("NF-e"));
    auto *fg = new QFormLayout(gb);
    edtEspecie = UfrmConfiguracoesLivres_Nomeado(new TEditEx, "edtEspecie");
    edtMarca = UfrmConfiguracoesLivres_Nomeado(new TEditEx, "edtMarca");
    mmInfCplNFe = UfrmConfiguracoesLivres_Nomeado(new QPlainTextEdit, "mmInfCplNFe");
    fg->addRow(QStringLiteral("Especie"), edtEspecie);
    fg->addRow(QStringLiteral("Marca"), edtMarca);
    fg->addRow(QStringLiteral("Informações Complementares"), mmInfCplNFe);
    v->addWidget(gb);
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarEmail()
{
    auto *page = new QWidget;
    auto *f = new QFormLayout(page);
    // Mail names, addresses and logins keep the case they are typed in.
    edtNomeRemetente = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, "edtNomeRemetente");
    edtEmailRemetente = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, "edtEmailRemetente");
    edtUsuarioEmail = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, "edtUsuarioEmail");
    edtSenhaEmail = UfrmConfiguracoesLivres_Senha("edtSenhaEmail");
    edtServidorSMTP = UfrmConfiguracoesLivres_Nomeado(new TTextEditBaseEx, "edtServidorSMTP");
    edtPortaEmail = UfrmConfiguracoesLivres_Numerico("edtPortaEmail", 0, 0);
    f->addRow(QStringLiteral("Nome Remetente"), edtNomeRemetente);
    f->addRow(QStringLiteral("Email Remetente"), edtEmailRemetente);
    f->addRow(QStringLiteral("Usuário"), edtUsuarioEmail);
    f->addRow(QStringLiteral("Senha"), edtSenhaEmail);
    f->addRow(QStringLiteral("Servidor SMTP"), edtServidorSMTP);
    f->addRow(QStringLiteral("Porta"), edtPortaEmail);
    return page;
}

QWidget *TfrmConfiguracoesLivres::montarImpressoras()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    grdImpressoras = UfrmConfiguracoesLivres_Nomeado(new TDBGridEx, "grdImpressoras");
    grdImpressoras->setModel(m_impressoras);
    grdImpressoras->setItemDelegate(new UfrmConfiguracoesLivres_Editor(grdImpressoras));
    grdImpressoras->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    grdImpressoras->setSelectionBehavior(QAbstractItemView::SelectItems);
    const int largura = grdImpressoras->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    grdImpressoras->setColumnWidth(0, 30 * largura);
    grdImpressoras->setColumnWidth(1, 50 * largura);
    grdImpressoras->installEventFilter(this);
    connect(grdImpressoras->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &anterior) {
                GuardHandler(this, "grdImpressorasRowChanged", [this, &anterior] {
                    if (anterior.isValid()) {
                        m_impressoras->Postar(anterior.row());
                    }
                });
            });
    v->addWidget(grdImpressoras);
    return page;
}

// ---------------------------------------------------------------- rules

void TfrmConfiguracoesLivres::regraCaixa()
{
    cbBatimentoDoCaixa->setVisible(cbControleDoCaixa->isChecked());
    cbInformarMotivoDiferenca->setVisible(cbBatimentoDoCaixa->isChecked() && !cbBatimentoDoCaixa->isHidden());
}

void TfrmConfiguracoesLivres::regraFidelidade()
{
    const bool ativo = cbCartaoFidelidade->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{edtPontosPorValorPago, edtValidadePontos, edtPontosPorValorDeVenda,
                                          cbNatOpFidelidade, cbCfopFidelidade, edtInfAdFisco}) {
        w->setEnabled(ativo);
    }
}

void TfrmConfiguracoesLivres::regraUniDANFE()
{
    const bool usar = cbUsarUniDANFE->isChecked();
    edtCaminhoUniDANFE->SetReadOnlyEx(!usar);
    edtCaminhoUniDANFE->Button()->setEnabled(usar);
}

void TfrmConfiguracoesLivres::carregarCfops()
{
    const QString natOp = UfrmConfiguracoesLivres_Codigo(cbNatOpFidelidade);
    bool ok = false;
    const int idNatOp = natOp.toInt(&ok);
    QStringList itens;
    if (ok) {
        itens = ListFromQuery(m_conexao.Db(),
                              QStringLiteral("SELECT codCfop, descricao FROM cfops WHERE SUBSTRING(codCFOP, 1, 1) = 5 "
                                             "AND idNatOp = %1 ORDER BY codCfop")
                                  .arg(idNatOp),
                              QStringLiteral("codCfop"), false, QString(), QStringLiteral("descricao"));
    }
    cbCfopFidelidade->SetItems(itens);
    cbCfopFidelidade->SetIndexByCode(CfgCode(m_conexao, Cfg::CartaoFidelidade_cfop), -1);
}

// ---------------------------------------------------------------- loading

void TfrmConfiguracoesLivres::carregar()
{
    TConexao &c = m_conexao;
    TConfigIni *ini = TConfigIni::GetInstance();
    const QSqlDatabase db = c.Db();
    const auto texto = [&](const TCfgChave &k, const QString &padrao) { return CfgText(c, k, padrao); };
    const auto booleano = [&](const TCfgChave &k, bool padrao) { return CfgBool(c, k, padrao); };

    // 1. Geral
    cbAlterarPrecoCompra->setChecked(booleano(Cfg::InfoGeral_AlterarPrecoCompra, false));
    cbBloquearCpfCnpjRepetido->setChecked(booleano(Cfg::InfoGeral_BloquearCpfCnpjRepetido, false));
    cbNaoExigirCpfCnpj->setChecked(booleano(Cfg::InfoGeral_NaoExigirCpfCnpj, false));
    cbOtimizarListaProdutos->setChecked(booleano(Cfg::InfoGeral_OtimizarListaProdutos, false));
    cbControleDoCaixa->setChecked(booleano(Cfg::InfoGeral_ControleDoCaixa, false));
    cbBatimentoDoCaixa->setChecked(booleano(Cfg::InfoGeral_BatimentoDoCaixa, true));
    cbInformarMotivoDiferenca->setChecked(booleano(Cfg::InfoGeral_InformarMotivoDiferenca, true));
    regraCaixa();
    edtCepURL->setText(CfgText(c, Cfg::CEP_URL));
    edtCepUsuario->setText(CfgText(c, Cfg::CEP_Usuario));
    edtCepSenha->setText(CfgText(c, Cfg::CEP_Senha));
    edtCepTempoLimite->setText(QString::number(CfgInt(c, Cfg::CEP_TempoLimite)));

    // 2. Emission type
    const int emissor = CfgInt(c, Cfg::NFe_EmissorNFe, 1);
    m_emissorUniNFe = emissor == 1;
    // The system's own emitter issues the NFC-e off-line contingency itself (the SVC forms are
    // the outside program's).
    const bool emissorProprio = emissor == 0;
    edtArqConfigUniNFe->SetReadOnlyEx(!m_emissorUniNFe);
    edtArqConfigUniNFe->Button()->setEnabled(m_emissorUniNFe);
    cbTpEmissao->setEnabled(m_emissorUniNFe || emissorProprio);
    edtMotivoContingencia->SetReadOnlyEx(!m_emissorUniNFe && !emissorProprio);
    edtArqConfigUniNFe->setText(texto(Cfg::InfoGeral_arqConfigUniNFe, QString()));
    edtMotivoContingencia->setText(texto(Cfg::InfoGeral_motivoContingencia, QString()));
    if (emissorProprio) {
        cbTpEmissao->SetItems(
            {QStringLiteral("[1] Emissão normal"), QStringLiteral("[9] Contingência off-line da NFC-e")});
    } else {
        cbTpEmissao->SetItems({QStringLiteral("[1] Emissão normal"), QStringLiteral("[6] Contingência SVC-AN"),
                               QStringLiteral("[7] Contingência SVC-RS"),
                               QStringLiteral("[9] Contingência off-line da NFC-e")});
    }
    cbTpEmissao->SetIndexByCode(texto(Cfg::InfoGeral_tpEmissao, QStringLiteral("1")), 0);

    // 3. Certificate and UniDANFE
    edtPastaSchemas->setText(texto(Cfg::NFe_pastaSchemas, QString()));
    pcCertificado->setCurrentIndex(qBound(0, CfgInt(c, Cfg::NFe_TipoCertificado, 1), 1));
    edtCaminhoCertificado->setText(texto(Cfg::NFe_CaminhoCertificado, QString()));
    edtSenhaCertificado->setText(texto(Cfg::NFe_SenhaCertificado, QString()));
    edtNumeroSerieCertificado->setText(texto(Cfg::NFe_numeroSerieCertificado, QString()));
    cbHttpIndy->setChecked(booleano(Cfg::NFe_httpIndy, false));
    cbUsarUniDANFE->setChecked(ini->NFE()->UsarUniDANFE());
    edtCaminhoUniDANFE->setText(ini->NFE()->CaminhoUniDANFE());
    regraUniDANFE();

    // 4. Loyalty card
    cbCartaoFidelidade->setChecked(booleano(Cfg::CartaoFidelidade_Ativado, false));
    regraFidelidade();
    edtPontosPorValorPago->setText(texto(Cfg::CartaoFidelidade_PontosPorValorPago, QStringLiteral("1")));
    edtValidadePontos->setText(texto(Cfg::CartaoFidelidade_ValidadePontos, QStringLiteral("1")));
    edtPontosPorValorDeVenda->setText(texto(Cfg::CartaoFidelidade_PontosPorValorDeVenda, QStringLiteral("1")));
    edtInfAdFisco->setText(texto(Cfg::CartaoFidelidade_InfAdFiscoFidelidade, QString()));
    cbNatOpFidelidade->SetItems(
        ListFromQuery(db, QStringLiteral("SELECT * FROM nat_op WHERE tipo= 'S' ORDER BY descricao"),
                      QStringLiteral("idNatOp"), false, QStringLiteral("Sem Nat. Op."), QStringLiteral("descricao")));
    cbNatOpFidelidade->SetIndexByCode(texto(Cfg::CartaoFidelidade_natOp, QStringLiteral("0")), 0);
    carregarCfops();

    // 5. Contas, Tela Inicial, cost price and discount
    edtDiasAntecipado->setText(texto(Cfg::contas_DiasAntecipado, QStringLiteral("0")));
    edtDesconto->setText(CurrencyToTextF(CfgDecimal(c, Cfg::contas_desconto, Currency()), ffFixed, 2));
    cbNovaParcela->setChecked(booleano(Cfg::contas_NovaParcela, false));
    edtDiasAddVencimento->setText(texto(Cfg::contas_DiasAddVencimento, QStringLiteral("0")));
    edtDiasAtrazo->setText(texto(Cfg::contas_DiasAtrazo, QStringLiteral("0")));
    edtMulta->setText(CurrencyToTextF(CfgDecimal(c, Cfg::contas_multa, Currency()), ffFixed, 2));
    edtJuros->setText(CurrencyToTextF(CfgDecimal(c, Cfg::contas_juros, Currency()), ffFixed, 2));
    cbMultaJurosRelatorios->setChecked(booleano(Cfg::contas_MultaJurosRelatorios, false));
    rgTelaInicial->SetItemIndex(ini->TelaInicial());
    rgMostrarPrecoCusto->SetItemIndex(CfgInt(c, Cfg::InfoGeral_MostrarPrecoCusto, 1));
    rgDesconto->SetItemIndex(CfgInt(c, Cfg::InfoGeral_TipoDesconto, 0));

    // 6. Passwords of the sales page (scrambled in the table, plain in their masked edits)
    edtSenhaDesconto->setText(texto(Cfg::InfoGeral_SenhaDesconto, QString()));
    edtSenhaCliente->setText(texto(Cfg::InfoGeral_SenhaCliente, QString()));

    // 7. Registers
    const QStringList caixas =
        ListFromQuery(db, QStringLiteral("SELECT idCaixa, descricao FROM caixas WHERE tipo = 'C'"),
                      QStringLiteral("idCaixa"), false, QString(), QStringLiteral("descricao"));
    cbCaixaPadrao->SetItems(caixas);
    if (!caixas.isEmpty()) {
        cbCaixaPadrao->SetIndexByCode(QString::number(ini->IdCaixa()), -1);
    }

    // 8. Accounts of sales and the sales checks
    const QStringList creditos = UfrmConfiguracoesLivres_ContasCaixa(c, "C", 2);
    const QStringList debitos = UfrmConfiguracoesLivres_ContasCaixa(c, "D", 2);
    // An account never set shows empty: the first account of the chart in its place was stored by
    // the next "Salvar" as if chosen.
    const auto conta = [&](TComboBoxEx2 *cb, const QStringList &itens, const TCfgChave &k) {
        cb->SetItems(itens);
        cb->SetIndexByCode(texto(k, QString()), -1);
    };
    conta(cbContaCaixaVenda, creditos, Cfg::InfoGeral_codContasCaixaVenda);
    conta(cbContaCaixaFrete, debitos, Cfg::InfoGeral_codContaCaixaFrete);
    conta(cbContaCaixaComissaoTerceiros, debitos, Cfg::InfoGeral_codContaCaixaComissaoTerceiros);
    conta(cbContaCaixaRT, debitos, Cfg::InfoGeral_codContasCaixaRT);
    conta(cbContaCaixaEstorno, debitos, Cfg::InfoGeral_codContaCaixaEstorno);
    conta(cbContaCaixaTaxaCartao, debitos, Cfg::InfoGeral_codContasCaixaTaxaCartao);
    mmObsAdicional->setPlainText(
        texto(Cfg::vendas_ObsAdicional, QString()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cbHabilitarDadosVeiculo->setChecked(booleano(Cfg::vendas_HabilitarDadosVeiculo, false));
    cbGerarCarnePromissoria->setChecked(booleano(Cfg::vendas_GerarCarnePromissoria, false));
    edtMetaSemanal->setValue(CfgInt(c, Cfg::vendas_metavisita, 20));
    cbGerarEntrega->setChecked(ini->GerarEntrega());
    cbBloquearFinalizacao->setChecked(ini->BloquearFinalizacao());

    // 9. Supplies and withdrawals, cash count, counter customer, scale, commission
    cbCaixaSuprimentoSangria->SetItems(caixas);
    if (!caixas.isEmpty()) {
        cbCaixaSuprimentoSangria->SetIndexByCode(texto(Cfg::InfoGeral_idCaixaSuprimentoSangria, QString()), 0);
    }
    conta(cbContaCaixaSuprimento, UfrmConfiguracoesLivres_ContasCaixa(c, "C", 1),
          Cfg::InfoGeral_codContasCaixaSuprimento);
    conta(cbContaCaixaSangria, UfrmConfiguracoesLivres_ContasCaixa(c, "D", 1), Cfg::InfoGeral_codContasCaixaSangria);
    conta(cbContaCaixaBatEntrada, creditos, Cfg::InfoGeral_codContasCaixaBatEntrada);
    conta(cbContaCaixaBatSaida, debitos, Cfg::InfoGeral_codContasCaixaBatSaida);
    edtClienteVendaBalcao->setText(texto(Cfg::vendas_clienteVendaBalcaoPadrao, QString()));
    cbBalanca->setCurrentIndex(ini->TipoBalanca() >= 0 && ini->TipoBalanca() < cbBalanca->count() ? ini->TipoBalanca()
                                                                                                  : -1);
    cbTipoComissao->SetItems({QStringLiteral("[0] Normal"), QStringLiteral("[4] Parcela Única")});
    cbTipoComissao->SetIndexByCode(texto(Cfg::InfoGeral_TipoComissao, QStringLiteral("0")), -1);

    // 10. Service orders: a failure here leaves the page as far as it got.
    carregarOrdemServico();

    // 11. Stock
    cbEstoquePadraoVenda->SetItems(ListFromQuery(
        db, QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE `status` = 'A' ORDER BY idEstoque"),
        QStringLiteral("idEstoque"), false, QString(), QStringLiteral("descricao")));
    cbEstoquePadraoVenda->SetIndexByCode(texto(Cfg::InfoGeral_idEstoquePadraoVenda, QString()), 0);
    const std::pair<TComboBoxEx2 *, TCfgChave> notas[] = {{cbEstoqueUSO, Cfg::NFe_EstoquePadraoUSO},
                                                          {cbEstoqueEnt, Cfg::NFe_EstoquePadraoEnt},
                                                          {cbEstoqueSaida, Cfg::NFe_EstoquePadraoSaida}};
    for (const auto &[cb, k] : notas) {
        cb->SetItems(ListFromQuery(db, QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE `status` = 'A'"),
                                   QStringLiteral("idEstoque"), false, QStringLiteral("Todos"),
                                   QStringLiteral("descricao")));
        cb->SetIndexByCode(texto(k, QString()), 0);
    }
    edtEspecie->setText(texto(Cfg::InfoGeral_especie, QString()));
    edtMarca->setText(texto(Cfg::InfoGeral_marca, QString()));
    mmInfCplNFe->setPlainText(CfgInfCplNFe(c, Empresa.CRT).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // 12. Sale mode, price tables, printers, mail
    cbModoVenda->SetItems(
        {QStringLiteral("[0] Varejo"), QStringLiteral("[1] Atacado"), QStringLiteral("[2] Atacarejo")});
    cbModoVenda->SetIndexByCode(texto(Cfg::InfoGeral_ModoVenda, QString()), 0);
    QStringList tabelas = ListFromQuery(
        db, QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos WHERE `status` = 'A' ORDER BY idTabelaPreco"),
        QStringLiteral("idTabelaPreco"), false, QStringLiteral("Padrão"), QStringLiteral("nome"));
    if (tabelas.size() > 2) { // "Padrão" and more than one table
        tabelas << QStringLiteral("[T] Todos");
    }
    cbTabelaPrecoPadrao->SetItems(tabelas);
    cbTabelaPrecoPadrao->SetIndexByCode(texto(Cfg::InfoGeral_idPrecoPadraoVenda, QString()), 0);
    m_impressoras->Carregar(c);
    edtNomeRemetente->setText(texto(Cfg::Email_NomeRemetente, QString()));
    edtEmailRemetente->setText(texto(Cfg::Email_EmailRemetente, QString()));
    edtUsuarioEmail->setText(texto(Cfg::Email_UsuarioEmail, QString()));
    edtSenhaEmail->setText(texto(Cfg::Email_SenhaEmail, QString()));
    edtServidorSMTP->setText(texto(Cfg::Email_ServidorSMTP, QString()));
    edtPortaEmail->setText(texto(Cfg::Email_PortaEmail, QStringLiteral("587")));

    // 13. Schedule hours
    const QStringList horas = HorasAgendamento();
    cbPrimeiroAgendamento->addItems(horas);
    cbUltimoAgendamento->addItems(horas);
    cbPrimeiroAgendamento->setCurrentIndex(
        int(horas.indexOf(texto(Cfg::InfoGeral_primeiroAgendamento, QStringLiteral("08:00:00")))));
    cbUltimoAgendamento->setCurrentIndex(
        int(horas.indexOf(texto(Cfg::InfoGeral_ultimoAgendamento, QStringLiteral("18:00:00")))));
    gbAgendamento->setVisible(true);
}

void TfrmConfiguracoesLivres::carregarOrdemServico()
{
    try {
        cbOperadorOS->SetItems(ListFromQuery(
            m_conexao.Db(),
            QStringLiteral(
                "SELECT o.idOperador, o.login FROM acesso_operadores AS o LEFT JOIN setores_por_operador AS so "
                "ON(so.idOperador = o.idOperador) LEFT JOIN setores_status AS ss ON(ss.idSetor = so.idSetor) "
                "LEFT JOIN `status` AS s ON (s.idStatus = ss.idStatus) WHERE s.tipo = 'C'   AND o.tipo = 'U'  "
                " AND o.`status` = 0 ORDER BY o.idOperador"),
            QStringLiteral("idOperador"), false, QString(), QStringLiteral("login")));
        cbOperadorOS->SetIndexByCode(CfgText(m_conexao, Cfg::OS_Operador, QStringLiteral("0")), -1);
        cbStatusOS->SetItems(ListFromQuery(
            m_conexao.Db(), QStringLiteral("SELECT idStatus, nome FROM `status` WHERE tipo = 'C' ORDER BY idStatus"),
            QStringLiteral("idStatus"), false, QString(), QStringLiteral("nome")));
        cbStatusOS->SetIndexByCode(CfgText(m_conexao, Cfg::OS_status, QStringLiteral("0")), -1);
    } catch (const Exception &) {
        // The service-order tables belong to an optional module; without them the page stays empty.
    }
}

// ---------------------------------------------------------------- saving

bool TfrmConfiguracoesLivres::validarFidelidade()
{
    if (!cbCartaoFidelidade->isChecked()) {
        return true;
    }
    const auto numero = [](const TEditNumericEx *e, bool &vazio) {
        vazio = e->text().trimmed().isEmpty();
        bool ok = false;
        const double v = EditEx_ParseNumber(e->text().trimmed(), &ok);
        vazio = vazio || !ok;
        return v;
    };
    struct Regra
    {
        TEditNumericEx *campo;
        bool (*aceita)(double);
        const char *mensagem;
    };
    const Regra regras[] = {
        {edtPontosPorValorPago, [](double v) { return v > 0; },
         "O fator Pontos por valor pago deve ser maior que zero"},
        {edtValidadePontos, [](double v) { return v > 0 && v <= 9999; },
         "A validade dos pontos deve ser maior que zero e menor que ou igual a 9999"},
        {edtPontosPorValorDeVenda, [](double v) { return v >= 1; },
         "O fator Pontos por valor de venda deve ser maior ou igual a 1"},
    };
    for (const Regra &r : regras) {
        bool vazio = false;
        const double v = numero(r.campo, vazio);
        if (vazio || !r.aceita(v)) {
            ShowMessageBox(QString::fromUtf8(r.mensagem), windowTitle(), MsgFlags::Information);
            pcConfiguracoes->setCurrentWidget(tsGeral);
            r.campo->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmConfiguracoesLivres::gravarTabela()
{
    TConexao &c = m_conexao;
    const auto grava = [&](const TCfgChave &k, const QString &t) { UfrmConfiguracoesLivres_Grava(c, k, t); };
    const auto check = [&](const TCfgChave &k, const QCheckBox *cb) { grava(k, UfrmConfiguracoesLivres_Booleano(cb)); };
    // An account combo that shows none (never set, or an account no longer in the chart) leaves
    // its setting as it is: nothing is stored that the user did not choose.
    const auto conta = [&](const TCfgChave &k, const TComboBoxEx2 *cb) {
        if (cb->currentIndex() >= 0) {
            grava(k, UfrmConfiguracoesLivres_Codigo(cb));
        }
    };

    // Page "Geral" and the emission and certificate settings of page "NFe".
    check(Cfg::InfoGeral_AlterarPrecoCompra, cbAlterarPrecoCompra);
    check(Cfg::InfoGeral_BloquearCpfCnpjRepetido, cbBloquearCpfCnpjRepetido);
    check(Cfg::InfoGeral_NaoExigirCpfCnpj, cbNaoExigirCpfCnpj);
    check(Cfg::InfoGeral_OtimizarListaProdutos, cbOtimizarListaProdutos);
    check(Cfg::InfoGeral_ControleDoCaixa, cbControleDoCaixa);
    check(Cfg::InfoGeral_BatimentoDoCaixa, cbBatimentoDoCaixa);
    check(Cfg::InfoGeral_InformarMotivoDiferenca, cbInformarMotivoDiferenca);
    grava(Cfg::CEP_URL, edtCepURL->text().trimmed());
    grava(Cfg::CEP_Usuario, edtCepUsuario->text());
    grava(Cfg::CEP_Senha, edtCepSenha->text());
    grava(Cfg::CEP_TempoLimite, UfrmConfiguracoesLivres_Numero(edtCepTempoLimite, 0));
    grava(Cfg::InfoGeral_arqConfigUniNFe, edtArqConfigUniNFe->text());
    grava(Cfg::InfoGeral_tpEmissao, UfrmConfiguracoesLivres_Codigo(cbTpEmissao, QStringLiteral("1")));
    SetCfgDateTime(c, Cfg::InfoGeral_dhEntradaContingencia, QDateTime::currentDateTime());
    grava(Cfg::InfoGeral_motivoContingencia, edtMotivoContingencia->text());
    grava(Cfg::NFe_pastaSchemas, edtPastaSchemas->text());
    grava(Cfg::NFe_TipoCertificado, QString::number(pcCertificado->currentIndex()));
    grava(Cfg::NFe_CaminhoCertificado, edtCaminhoCertificado->text());
    grava(Cfg::NFe_SenhaCertificado, edtSenhaCertificado->text());
    grava(Cfg::NFe_numeroSerieCertificado, edtNumeroSerieCertificado->text());
    check(Cfg::NFe_httpIndy, cbHttpIndy);

    // Loyalty card, as typed (checked above when it is on).
    check(Cfg::CartaoFidelidade_Ativado, cbCartaoFidelidade);
    grava(Cfg::CartaoFidelidade_PontosPorValorPago, edtPontosPorValorPago->text());
    grava(Cfg::CartaoFidelidade_ValidadePontos, edtValidadePontos->text());
    grava(Cfg::CartaoFidelidade_PontosPorValorDeVenda, edtPontosPorValorDeVenda->text());
    grava(Cfg::CartaoFidelidade_natOp, UfrmConfiguracoesLivres_Codigo(cbNatOpFidelidade, QStringLiteral("-1")));
    grava(Cfg::CartaoFidelidade_cfop, UfrmConfiguracoesLivres_Codigo(cbCfopFidelidade, QStringLiteral("-1")));
    grava(Cfg::CartaoFidelidade_InfAdFiscoFidelidade, edtInfAdFisco->text());
    grava(Cfg::InfoGeral_primeiroAgendamento, cbPrimeiroAgendamento->currentText());
    grava(Cfg::InfoGeral_ultimoAgendamento, cbUltimoAgendamento->currentText());

    // Contas
    grava(Cfg::contas_DiasAntecipado, UfrmConfiguracoesLivres_Numero(edtDiasAntecipado, 0));
    grava(Cfg::contas_desconto, UfrmConfiguracoesLivres_Numero(edtDesconto, 2));
    check(Cfg::contas_NovaParcela, cbNovaParcela);
    grava(Cfg::contas_DiasAddVencimento, UfrmConfiguracoesLivres_Numero(edtDiasAddVencimento, 0));
    grava(Cfg::contas_DiasAtrazo, UfrmConfiguracoesLivres_Numero(edtDiasAtrazo, 0));
    grava(Cfg::contas_multa, UfrmConfiguracoesLivres_Numero(edtMulta, 2));
    grava(Cfg::contas_juros, UfrmConfiguracoesLivres_Numero(edtJuros, 2));
    check(Cfg::contas_MultaJurosRelatorios, cbMultaJurosRelatorios);

    // Vendas
    grava(Cfg::InfoGeral_MostrarPrecoCusto, QString::number(rgMostrarPrecoCusto->ItemIndex()));
    grava(Cfg::InfoGeral_TipoDesconto, QString::number(rgDesconto->ItemIndex()));
    grava(Cfg::InfoGeral_SenhaDesconto, edtSenhaDesconto->text());
    grava(Cfg::InfoGeral_SenhaCliente, edtSenhaCliente->text());
    grava(Cfg::vendas_metavisita, QString::number(edtMetaSemanal->value()));
    grava(Cfg::InfoGeral_ModoVenda, UfrmConfiguracoesLivres_Codigo(cbModoVenda));
    grava(Cfg::InfoGeral_idEstoquePadraoVenda, UfrmConfiguracoesLivres_Codigo(cbEstoquePadraoVenda));
    grava(Cfg::InfoGeral_idPrecoPadraoVenda, UfrmConfiguracoesLivres_CodigoOuZero(cbTabelaPrecoPadrao));
    conta(Cfg::InfoGeral_codContasCaixaVenda, cbContaCaixaVenda);
    conta(Cfg::InfoGeral_codContaCaixaFrete, cbContaCaixaFrete);
    conta(Cfg::InfoGeral_codContaCaixaComissaoTerceiros, cbContaCaixaComissaoTerceiros);
    conta(Cfg::InfoGeral_codContaCaixaEstorno, cbContaCaixaEstorno);
    conta(Cfg::InfoGeral_codContasCaixaSuprimento, cbContaCaixaSuprimento);
    conta(Cfg::InfoGeral_codContasCaixaBatEntrada, cbContaCaixaBatEntrada);
    grava(Cfg::vendas_clienteVendaBalcaoPadrao, edtClienteVendaBalcao->text());
    conta(Cfg::InfoGeral_codContasCaixaRT, cbContaCaixaRT);
    grava(Cfg::InfoGeral_idCaixaSuprimentoSangria, UfrmConfiguracoesLivres_Codigo(cbCaixaSuprimentoSangria));
    conta(Cfg::InfoGeral_codContasCaixaSangria, cbContaCaixaSangria);
    conta(Cfg::InfoGeral_codContasCaixaBatSaida, cbContaCaixaBatSaida);
    grava(Cfg::InfoGeral_TipoComissao, UfrmConfiguracoesLivres_Codigo(cbTipoComissao, QStringLiteral("-1")));
    conta(Cfg::InfoGeral_codContasCaixaTaxaCartao, cbContaCaixaTaxaCartao);
    check(Cfg::vendas_HabilitarDadosVeiculo, cbHabilitarDadosVeiculo);
    check(Cfg::vendas_GerarCarnePromissoria, cbGerarCarnePromissoria);
    grava(Cfg::vendas_ObsAdicional, mmObsAdicional->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));

    // Ordem de servico
    grava(Cfg::OS_Operador, UfrmConfiguracoesLivres_Codigo(cbOperadorOS));
    grava(Cfg::OS_status, UfrmConfiguracoesLivres_Codigo(cbStatusOS));

    // Estoque
    grava(Cfg::NFe_EstoquePadraoUSO, UfrmConfiguracoesLivres_CodigoOuZero(cbEstoqueUSO));
    grava(Cfg::NFe_EstoquePadraoEnt, UfrmConfiguracoesLivres_CodigoOuZero(cbEstoqueEnt));
    grava(Cfg::NFe_EstoquePadraoSaida, UfrmConfiguracoesLivres_CodigoOuZero(cbEstoqueSaida));
    grava(Cfg::InfoGeral_especie, edtEspecie->text());
    grava(Cfg::InfoGeral_marca, edtMarca->text());
    grava(Cfg::InfoGeral_infCplNFe, mmInfCplNFe->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));

    // Email
    grava(Cfg::Email_NomeRemetente, edtNomeRemetente->text());
    grava(Cfg::Email_EmailRemetente, edtEmailRemetente->text());
    grava(Cfg::Email_UsuarioEmail, edtUsuarioEmail->text());
    grava(Cfg::Email_SenhaEmail, edtSenhaEmail->text());
    grava(Cfg::Email_ServidorSMTP, edtServidorSMTP->text());
    grava(Cfg::Email_PortaEmail, UfrmConfiguracoesLivres_Numero(edtPortaEmail, 0));

    // Matrix printers
    m_impressoras->Gravar(c);
}

void TfrmConfiguracoesLivres::gravarArquivo()
{
    TConfigIni *ini = TConfigIni::GetInstance();
    ini->NFE()->SetUsarUniDANFE(cbUsarUniDANFE->isChecked());
    ini->NFE()->SetCaminhoUniDANFE(edtCaminhoUniDANFE->text());
    ini->SetTelaInicial(qMax(0, rgTelaInicial->ItemIndex()));
    const QString caixa = UfrmConfiguracoesLivres_Codigo(cbCaixaPadrao);
    ini->SetIdCaixa(caixa.toInt());
    if (!caixa.isEmpty()) {
        IdCaixaAtual = caixa.toInt();
    }
    ini->SetTipoBalanca(qMax(0, cbBalanca->currentIndex()));
    ini->SetGerarEntrega(cbGerarEntrega->isChecked());
    ini->SetBloquearFinalizacao(cbBloquearFinalizacao->isChecked());
}

// The outside transmitter reads its emission type from its own configuration file: element
// tpEmis under the document element. Everything else of the file is copied as it stands.
void TfrmConfiguracoesLivres::atualizarUniNFe()
{
    const QString arquivo = edtArqConfigUniNFe->text().trimmed();
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
        return;
    }
    QFile in(arquivo);
    if (!in.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray original = in.readAll();
    in.close();
    QByteArray saida;
    QXmlStreamReader r(original);
    QXmlStreamWriter w(&saida);
    const QString codigo = UfrmConfiguracoesLivres_Codigo(cbTpEmissao, QStringLiteral("1"));
    int profundidade = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError()) {
            return; // not a document we can rewrite: left as it is
        }
        if (r.isStartElement()) {
            ++profundidade;
            if (profundidade == 2 && r.name() == QLatin1String("tpEmis")) {
                w.writeCurrentToken(r);
                r.readElementText(QXmlStreamReader::IncludeChildElements);
                w.writeCharacters(codigo);
                w.writeEndElement();
                --profundidade;
                continue;
            }
        } else if (r.isEndElement()) {
            --profundidade;
        }
        w.writeCurrentToken(r);
    }
    QSaveFile out(arquivo);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(saida);
        out.commit();
    }
}

bool TfrmConfiguracoesLivres::PostarImpressora()
{
    // An open cell editor hands its text to the row when it loses the focus.
    QWidget *focado = QApplication::focusWidget();
    if (focado && grdImpressoras->isAncestorOf(focado)) {
        focado->clearFocus();
    }
    const QModelIndex atual = grdImpressoras->currentIndex();
    return !atual.isValid() || m_impressoras->Postar(atual.row());
}

bool TfrmConfiguracoesLivres::Salvar()
{
    if (!m_carregado) {
        return false;
    }
    PostarImpressora();
    if (!validarFidelidade()) {
        return false;
    }
    try {
        // A failure undoes only this save (the unit's destructor on the way out).
        TUnidadeTrabalho unidade(m_conexao);
        gravarTabela();
        unidade.Confirmar();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
    try {
        gravarArquivo();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    atualizarUniNFe();
    close();
    return true;
}

void TfrmConfiguracoesLivres::Cancelar()
{
    close();
}

QList<QPair<QString, QString>> TfrmConfiguracoesLivres::ImpressorasNaTela() const
{
    return m_impressoras->Linhas();
}

void TfrmConfiguracoesLivres::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    MDI.ApagaForm(this);
}

bool TfrmConfiguracoesLivres::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed into an open cell editor go to the editor, not here.
    if (watched != grdImpressoras || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto *k = static_cast<QKeyEvent *>(event);
    bool usada = false;
    GuardHandler(this, "grdImpressorasKeyDown", [&] {
        const QModelIndex atual = grdImpressoras->currentIndex();
        if (k->key() == Qt::Key_Delete) {
            if (m_impressoras->rowCount() > 0 && atual.isValid()) {
                m_impressoras->Excluir(atual.row());
            }
            usada = true;
            return;
        }
        const bool ultima = !atual.isValid() || atual.row() == m_impressoras->rowCount() - 1;
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Down && ultima)) {
            usada = true;
            if (atual.isValid() && !m_impressoras->Postar(atual.row())) {
                return;
            }
            const int row = m_impressoras->Acrescentar();
            grdImpressoras->setCurrentIndex(m_impressoras->index(row, 0));
        }
    });
    return usada || QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- page buttons

void TfrmConfiguracoesLivres::btnArqConfigUniNFeClick()
{
    const QString arquivo = UfrmConfiguracoesLivres_Arquivo(this, QStringLiteral("Arquivo de configuração do UNI NFe"),
                                                            QStringLiteral("UniNfeConfig (UniNfeConfig.xml)"));
    if (arquivo.isEmpty()) {
        return;
    }
    const QString cnpj = Empresa.CNPJ.trimmed();
    // Punctuation goes, the letters of an alphanumeric CNPJ stay.
    const QString digitos = RemoveSpecialChars(cnpj, true);
    if (!(!cnpj.isEmpty() && arquivo.contains(cnpj)) && !(!digitos.isEmpty() && arquivo.contains(digitos))) {
        ShowMessageBox(QStringLiteral("O arquivo selecionado não pertence a esta empresa."), windowTitle(),
                       MsgFlags::Information);
        return;
    }
    edtArqConfigUniNFe->setText(arquivo);
}

void TfrmConfiguracoesLivres::btnPastaSchemasClick()
{
    const QString pasta = UfrmConfiguracoesLivres_Pasta(this, QStringLiteral("Selecionar pasta de Schemas."));
    if (!pasta.isEmpty()) {
        edtPastaSchemas->setText(pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/'));
    }
}

void TfrmConfiguracoesLivres::btnCaminhoCertificadoClick()
{
    const QString arquivo =
        UfrmConfiguracoesLivres_Arquivo(this, QStringLiteral("Selecione o Certificado"),
                                        QStringLiteral("Arquivos PFX (*.pfx *.p12);;Todos os Arquivos (*)"));
    if (!arquivo.isEmpty()) {
        edtCaminhoCertificado->setText(arquivo);
    }
}

void TfrmConfiguracoesLivres::btnNumeroSerieCertificadoClick()
{
    const QString arquivo = UfrmConfiguracoesLivres_Arquivo(
        this, QStringLiteral("Selecione o Certificado"),
        QStringLiteral("Certificados (*.pfx *.p12 *.pem *.crt *.cer *.der);;Todos os Arquivos (*)"));
    if (arquivo.isEmpty()) {
        return;
    }
    const QString serial = SerialDoCertificado(arquivo, edtSenhaCertificado->text());
    if (serial.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não foi possível ler o certificado selecionado."), windowTitle(),
                       MsgFlags::Warning);
        return;
    }
    edtNumeroSerieCertificado->setText(serial);
}

void TfrmConfiguracoesLivres::btnCaminhoUniDANFEClick()
{
    const QString arquivo =
        UfrmConfiguracoesLivres_Arquivo(this, QStringLiteral("Selecione o Exe do UniDANFE"),
                                        QStringLiteral("Todos os Arquivos (*);;Arquivos EXE (*.exe)"));
    if (!arquivo.isEmpty()) {
        edtCaminhoUniDANFE->setText(arquivo);
    }
}

void TfrmConfiguracoesLivres::btnClienteVendaBalcaoClick()
{
    TlstAuxiliar lst(this, m_conexao);
    lst.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    lst.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS RazaoSocial, p.nomeFantasia AS NomeFantasia,"),
        QStringLiteral("  p.cpfCnpj AS `CPF/CNPJ`, c.cidade AS Cidade, c.uf AS UF, p.bairro AS Bairro,"),
        QStringLiteral("  p.logradouro AS Logradouro, p.numero AS Numero, p.complemento AS Complemento,"),
        QStringLiteral("  p.tel AS Telefone, p.cel AS Celular, p.email AS Email"),
        QStringLiteral("FROM pessoas AS p LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)"),
        QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR"),
        QStringLiteral("  p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%' OR"),
        QStringLiteral(
            "  p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%' "
            "OR"),
        QStringLiteral("  p.tel LIKE '%%' OR p.cel LIKE '%%' OR p.email LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa")});
    try {
        lst.Open();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return;
    }
    if (lst.exec() == QDialog::Accepted && !lst.zrqAuxiliar->IsEmpty()) {
        edtClienteVendaBalcao->setText(
            QLatin1Char('[') + lst.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsString() + QStringLiteral("] ") +
            lst.zrqAuxiliar->FieldByName(QStringLiteral("RazaoSocial"))->AsString());
    }
}

QString TfrmConfiguracoesLivres::SerialDoCertificado(const QString &arquivo, const QString &senha)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray dados = f.readAll();
    X509 *cert = nullptr;
    BIO *bio = BIO_new_mem_buf(dados.constData(), int(dados.size()));
    cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    if (!cert) {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(dados.constData());
        cert = d2i_X509(nullptr, &p, long(dados.size()));
    }
    if (!cert) {
        (void)BIO_reset(bio);
        if (PKCS12 *p12 = d2i_PKCS12_bio(bio, nullptr)) {
            EVP_PKEY *chave = nullptr;
            const QByteArray s = senha.toUtf8();
            PKCS12_parse(p12, s.constData(), &chave, &cert, nullptr);
            EVP_PKEY_free(chave);
            PKCS12_free(p12);
        }
    }
    BIO_free(bio);
    if (!cert) {
        return QString();
    }
    QString serial;
    if (BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert), nullptr)) {
        if (char *hex = BN_bn2hex(bn)) {
            serial = QString::fromLatin1(hex).toUpper();
            OPENSSL_free(hex);
        }
        BN_free(bn);
    }
    X509_free(cert);
    return serial;
}
