#include "shell/ui/UMenuPrincipal.h"

#include "core/UGancho.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UTButtonCategory.h"
#include "core/UValidacao.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UfrmNovaEmpresa.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>

namespace {

// One entry of the menu tree: depth (0 a top-level menu, 1 its item, 2 an item of a submenu),
// caption and objectName. The objectNames are the keys the rights are stored under: an item
// keeps its name for good.
struct UMenuPrincipal_No
{
    int nivel;
    const char *caption;
    const char *nome;
    bool oculto = false;
};

const UMenuPrincipal_No UMenuPrincipal_Arvore[] = {
    {0, "Acesso", "mnuAcesso"},
    {1, "Acesso", "Acesso1"},
    {1, "Trocar Senha", "TrocarSenha1"},
    {1, "Setores", "Setores1"},
    {1, "Setores por Operador", "SetoresporOperador1"},
    {1, "Login / Logout", "LoginLogout1"},
    {1, "Token Cliente", "TokenCliente1"},
    {1, "Token Desconto", "TokenDesconto1"},
    {1, "Fechar", "Fechar1"},

    {0, "Cadastro", "mnuCadastro"},
    {1, "Locais de Estocagem", "LocaisdeEstocagem1"},
    {1, "Classificações", "Classificacoes1"},
    {1, "Pessoas", "Pessoas1"},
    {1, "Pets", "Pets1"},
    {1, "Plano Vacinação", "PlanoVacinacao1"},
    {1, "Exames", "Exames1"},
    {1, "Leitos", "Leitos1"},
    {1, "Mala Direta", "MalaDireta1"},
    {1, "Categorias", "Categorias1"},
    {1, "Grupo de Produtos", "GrupodeProdutos1"},
    {1, "Marcas", "Marcas1"},
    {1, "Tabela de Preços", "TabeladePrecos1"},
    {1, "Produtos", "Produtos1"},
    {1, "Tipos de PG", "TiposdePG1"},
    {1, "Balanças", "Balancas1"},
    {2, "Geração de arquivos", "Geracaodearquivos1"},
    {1, "Terminal de Consulta", "TerminaldeConsulta1"},
    {2, "Gertec", "Gertec1"},
    {1, "Relatórios", "Relatorios1"},
    {2, "Ficha do Cliente", "FichadoCliente1"},
    {2, "Cliente por Classificação", "ClienteporClassificacao1"},
    {2, "Produtos por Fornecedor", "ProdutosporFornecedor1"},
    {2, "Produtos por Tributação", "ProdutosporTributacao1"},
    {2, "Relação Simples de Produtos", "RelacaoSimplesdeProdutos1"},
    {2, "Percentual de Clientes por Contador/Credenciada", "PercentualdeClientesporContadorCredenciada1"},
    {2, "Preços por Produto", "PrecosporProduto1"},
    {2, "Composição", "Composicao1"},
    {2, "Pontuacao Fidelidade", "PontuacaoFidelidade1"},
    {2, "Mala Direta", "MalaDireta2"},
    {2, "Aniversariantes", "Aniversariantes1"},
    {2, "Histórico dos Pets", "HistoricodosPets1"},

    {0, "Clínica", "mnuClinica"},
    {1, "Agenda", "Agenda1"},
    {1, "RAP's", "RAPs1"},
    {1, "Consultas", "Consultas1"},
    {1, "Internação", "Internacao1"},
    {1, "Lotes", "Lotes1"},

    {0, "Processos", "mnuProcessos"},
    {1, "Processos Base", "ProcessosBase1"},
    {1, "Processos", "Processos1"},
    {1, "Manutenção de Processos", "ManutencaodeProcessos1"},
    {1, "Conferência de Processos", "ConferenciadeProcessos1"},
    {1, "Criação Rápida de Processos", "CriacaoRapidadeProcessos1"},
    {1, "Relatório", "Relatorio1"},
    {2, "Processos", "Processos2"},
    {2, "Processos por Proprietários", "ProcessosporProprietarios1"},

    {0, "Almoxarifado", "mnuAlmoxarifado"},
    {1, "Solicitação USO/CONSUMO", "SolicitacaoUSOCONSUMO1"},
    {1, "Autorização Solicitação", "AutorizacaoSolicitacao1"},
    {1, "Relatórios", "Relatorios2"},
    {2, "Saída por Setor", "SaidaporSetor1"},

    {0, "Vendas", "mnuVendas"},
    {1, "Pesquisa de Produtos", "PesquisadeProdutos1"},
    {1, "Pedidos", "Pedidos1"},
    {1, "Venda Direta", "VendaDireta1"},
    {1, "Venda Balcão", "VendaBalcao1"},
    {1, "Recarga", "Recarga1"},
    {2, "Venda", "Venda1"},
    {2, "Pendentes", "Pendentes1"},
    {1, "Editar Contrato", "EditarContrato1"},
    {1, "Prospecção", "Prospeccao1"},
    {1, "Transmitir VFP-e", "TransmitirVFPe1"},
    {1, "Relatórios", "Relatorios3"},
    {2, "Vendas no Período", "VendasnoPeriodo1"},
    {2, "Ganho por Venda", "GanhoporVenda1"},
    {2, "Vendas por Produto", "VendasporProduto1"},
    {2, "Dez Mais Produtos Vendidos", "DezMaisProdutosVendidos1"},
    {2, "Dez Melhores Cliente em Vendas", "DezMelhoresClienteemVendas1"},
    {2, "Percentual de Vendas por Vendedor", "PercentualdeVendasporVendedor1"},
    {2, "Produtos Vendidos por Dia", "ProdutosVendidosporDia1"},
    {2, "Bonificação", "Bonificacao1"},
    {2, "Serviços emitidos no dia", "Servicosemitidosnodia1"},
    {2, "Prospecção", "Prospeccao2"},
    {2, "Mapa de Vendas", "MapadeVendas1"},
    {2, "Indicador de Prospecção", "IndicadordeProspeccao1"},
    {2, "Curva ABC da Venda", "CurvaABCdaVenda1"},
    {2, "Comissão Saldo Vendedor", "ComissaoSaldoVendedor1"},

    {0, "Rota", "mnuRota"},
    {1, "Cadastro de Rotas", "CadastrodeRotas1"},
    {1, "Entregas", "Entregas1"},
    {1, "Controle de entregas", "Controledeentregas1"},
    {1, "Imprimir Rota", "ImprimirRota1"},

    {0, "Serviços", "mnuServicos"},
    {1, "Entrada de Serviços", "EntradadeServicos1"},
    {1, "Saída de Serviços", "SaidadeServicos1"},
    {1, "Arquivos de Serviços", "ArquivosdeServicos1"},

    {0, "Estoque", "mnuEstoque"},
    {1, "Entrada no Estoque", "EntradanoEstoque1"},
    {1, "Saída no Estoque", "SaidanoEstoque1"},
    {1, "Englobamento", "Englobamento1"},
    {1, "NF de Retorno", "NFdeRetorno1"},
    {1, "Manifesto Eletrônico", "ManifestoEletronico1"},
    {1, "Devolução", "Devolucao1"},
    {1, "Importar XML's", "ImportarXMLs1"},
    {1, "Prêmios", "Premios1"},
    {1, "Pedidos de Compras", "PedidosdeCompras1"},
    {1, "Transferência entre Lojas", "TransferenciaentreLojas1"},
    {2, "Entradas", "Entradas1"},
    {2, "Saídas", "Saidas1"},
    {1, "Ajuste", "Ajuste1"},
    {1, "Perdas e Danos", "PerdaseDanos1"},
    {1, "Etiquetas", "Etiquetas1"},
    {1, "Base NF", "BaseNF1"},
    {2, "Natureza de Operação", "NaturezadeOperacao1"},
    {2, "NCM's", "NCMs1"},
    {2, "CFOP's", "CFOPs1"},
    {2, "AIDF's", "AIDFs1"},
    {1, "Exportar Arquivos", "ExportarArquivos1"},
    {2, "Fortes", "Fortes1"},
    {2, "EFD/SINTEGRA", "EFDSINTEGRA1"},
    {1, "Movimentação dos Produtos", "MovimentacaodosProdutos1"},
    {1, "Relatórios", "Relatorios4"},
    {2, "Estoque", "Estoque1"},
    {2, "Estoque por local", "Estoqueporlocal1", true},
    {2, "Curva ABC do estoque", "CurvaABCdoestoque1"},
    {2, "Inventário", "Inventario1"},
    {2, "Movimentação Analítica", "MovimentacaoAnalitica1"},
    {2, "Detalhes da Venda", "DetalhesdaVenda1"},
    {2, "Romaneio", "Romaneio1"},
    {2, "Produtos à baixo do Estoque Mínimo", "ProdutosabaixodoEstoqueMinimo1"},
    {2, "Lista de Pedidos de Compras", "ListadePedidosdeCompras1"},
    {2, "Entrada e Saída de Produtos", "EntradaeSaidadeProdutos1"},
    {2, "Histórico de transferencia", "Historicodetransferencia1"},
    {2, "Tributação PIS\\COFINS", "TributacaoPISCOFINS1"},
    {2, "Total por CFOP", "TotalporCFOP1"},
    {2, "Total por CST", "TotalporCST1"},

    {0, "Financeiro", "mnuFinanceiro"},
    {1, "Contas a &Pagar", "ContasaPagar1"},
    {1, "Contas a &Receber", "ContasaReceber1"},
    {1, "Baixa por retorno bancário", "Baixaporretornobancario1"},
    {1, "Livro Caixa", "LivroCaixa1"},
    {1, "DRG", "DRG1"},
    {1, "DRE", "DRE1"},
    {1, "Cheques", "Cheques1"},
    {1, "Gerar Comissão", "GerarComissao1"},
    {1, "Renegociação", "Renegociacao1"},
    {1, "Geração de Honorários", "GeracaodeHonorarios1"},
    {1, "Gerar Mensalidade", "GerarMensalidade1"},
    {1, "Múltiplos Recebimentos", "MultiplosRecebimentos1"},
    {1, "Devolução de Crédito", "DevolucaodeCredito1"},
    {1, "Banco de Horas", "BancodeHoras1"},
    {1, "Controle do Caixa", "ControledoCaixa1"},
    {1, "Base", "Base1"},
    {2, "Caixas", "Caixas1"},
    // The card machines the counter sends payments to (also reached from the SAT settings).
    {2, "Maquinetas POS", "MaquinetasPOS1"},
    {2, "Plano de Vendas", "PlanodeVendas1"},
    {2, "Plano de Contas do Caixa", "PlanodeContasdoCaixa1"},
    {2, "Centro de Custo", "CentrodeCusto1"},
    {1, "Relatórios", "Relatorios5"},
    {2, "A Receber", "AReceber1"},
    {2, "Recebidas", "Recebidas1"},
    {2, "A Pagar", "APagar1"},
    {2, "Pagas", "Pagas1"},
    {2, "A Receber(Cobrança)", "AReceberCobranca1"},
    {2, "Cheques", "Cheques2"},
    {2, "Posição dos Cheques", "PosicaodosCheques1"},
    {2, "Valores por forma de pagamento", "Valoresporformadepagamento1"},
    {2, "Fluxo do Caixa", "FluxodoCaixa1"},
    {2, "Posição das contas do Caixa", "PosicaodascontasdoCaixa1"},
    {2, "Dez Melhores Cliente em Pagamento", "DezMelhoresClienteemPagamento1"},
    {2, "Percentual de Pagamento em Dia/Atrasado", "PercentualdePagamentoemDiaAtrasado1"},
    {2, "Final do Contrato", "FinaldoContrato1"},
    {2, "Boletos Competência", "BoletosCompetencia1"},
    {2, "Descriminação de Honorarios", "DescriminacaodeHonorarios1"},
    {2, "Contra Cheque", "ContraCheque1"},
    {2, "Detalhes da Conta", "DetalhesdaConta1"},
    {2, "Custo por Veículo", "CustoporVeiculo1"},
    // Shown: the session report of any register's session is printed from here.
    {2, "Fechamento do Caixa", "FechamentodoCaixa1"},
    {2, "Comparativo entre Contas", "ComparativoentreContas1"},
    {2, "Comparativo entre Recebido e Pago", "ComparativoentreRecebidoePago1"},

    {0, "SAT/MFe", "mnuSATMFe"},
    {1, "Atualizar SAT/MFe", "AtualizarSATMFe1"},
    {1, "Extrair Logs", "ExtrairLogs1"},
    {1, "Comunicar Certificado", "ComunicarCertificado1"},
    {1, "Bloquear", "Bloquear1"},
    {1, "Desbloquear", "Desbloquear1"},
    {1, "Consultar Status Operacional", "ConsultarStatusOperacional1"},
    {1, "Consultar SAT/MFe", "ConsultarSATMFe1"},
    {1, "Teste Fim a Fim", "TesteFimaFim1"},

    {0, "Manutenção", "mnuManutencao"},
    {1, "Atualizar Sistema", "AtualizarSistema1"},
    {1, "Configurações Livres", "ConfiguracoesLivres1"},
    {1, "Configurações", "Configuracoes1"},
    {1, "Nova Empresa", "NovaEmpresa1"},
    {1, "Backup", "Backup1"},
    {1, "Restore", "Restore1"},
    {1, "Sobre", "Sobre1"},
};

const struct
{
    const char *nome;
    Qt::Key tecla;
} UMenuPrincipal_Atalhos[] = {
    {"CriacaoRapidadeProcessos1", Qt::Key_F8},
    {"ContasaReceber1", Qt::Key_F11},
    {"PesquisadeProdutos1", Qt::Key_F12},
};

// The category buttons: category, item and icon index; the colour of every category.
constexpr int UMenuPrincipal_CorCategoria = 15780518;
const char *const UMenuPrincipal_Categorias[] = {"Acesso", "Cadastro", "Estoque", "Financeiro"};
const struct
{
    int categoria;
    const char *item;
    int icone;
} UMenuPrincipal_Botoes[] = {
    {0, "TrocarSenha1", 17},
    {0, "LoginLogout1", 7},
    {0, "Fechar1", 16},
    {1, "Pessoas1", 8},
    {1, "Pets1", 25},
    {1, "GrupodeProdutos1", 4},
    {1, "Produtos1", 9},
    {2, "PesquisadeProdutos1", 10},
    {2, "EntradanoEstoque1", 12},
    {2, "SaidanoEstoque1", 13},
    {2, "EFDSINTEGRA1", 1},
    {3, "ContasaPagar1", 6},
    {3, "ContasaReceber1", 5},
    {3, "LivroCaixa1", 2},
};

const char *const UMenuPrincipal_MsgContas = "Uma janela de contas está aberta.";
const char *const UMenuPrincipal_MsgEstoque = "Uma janela do estoque já está aberta.";

QString UMenuPrincipal_Txt(const char *s)
{
    return QString::fromUtf8(s);
}

// The filter of a dialog as the menu writes it ("Descrição|*.ext|...") in Qt's form.
QString UMenuPrincipal_FiltroQt(const QString &filtro)
{
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        out << partes[i] + QStringLiteral(" (") + partes[i + 1] + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString UMenuPrincipal_Momento(const QDateTime &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QString UMenuPrincipal_Data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

namespace {

// The current gate's menu, so that a menu destroyed takes only its own gate away.
TMenuPrincipal *g_UMenuPrincipal_Porteiro = nullptr;

// Screens that two or more items open in different modes: the mode set before the screen is
// built tells which item's right opens it. A few are also the record screen or the print of
// another item's list, whose right opens them from there (the sale of the order list, the route
// printed from the deliveries).
struct UMenuPrincipal_Modo
{
    const char *classe;
    const char *item;
    bool (*modo)();
};
const UMenuPrincipal_Modo UMenuPrincipal_Modos[] = {
    {"TlstContas", "ContasaPagar1", [] { return TipoContaAtual == QLatin1String("D"); }},
    {"TlstContas", "ContasaReceber1", [] { return TipoContaAtual != QLatin1String("D"); }},
    {"TrptContas", "APagar1", [] { return TipoContaAtual == QLatin1String("D") && !ContasBaixadasAtual; }},
    {"TrptContas", "AReceber1", [] { return TipoContaAtual != QLatin1String("D") && !ContasBaixadasAtual; }},
    {"TrptContas", "Pagas1", [] { return TipoContaAtual == QLatin1String("D") && ContasBaixadasAtual; }},
    {"TrptContas", "Recebidas1", [] { return TipoContaAtual != QLatin1String("D") && ContasBaixadasAtual; }},
    {"TlstMovimentacaoNFe", "EntradanoEstoque1", [] { return TipoMovimentoAtual != QLatin1String("S"); }},
    {"TlstMovimentacaoNFe", "SaidanoEstoque1", [] { return TipoMovimentoAtual == QLatin1String("S"); }},
    {"TlstTransferenciaLoja", "Entradas1", [] { return TipoMovimentoAtual != QLatin1String("S"); }},
    {"TlstTransferenciaLoja", "Saidas1", [] { return TipoMovimentoAtual == QLatin1String("S"); }},
    {"TlstServicos", "EntradadeServicos1", [] { return !ServicoSaida; }},
    {"TlstServicos", "SaidadeServicos1", [] { return ServicoSaida; }},
    {"TfmdVendas", "VendaDireta1", [] { return VendaDiretaAtiva; }},
    {"TfmdVendas", "Pedidos1", [] { return !VendaDiretaAtiva; }},
    {"TrptComprovanteEntregaParcial", "Entregas1", [] { return true; }},
};

} // namespace

TMenuPrincipal::TMenuPrincipal(QMainWindow *host, TMainMenuEx *menu, TCategoryButtonsEx *botoes)
    : QObject(host), m_host(host), m_menu(menu), m_botoes(botoes)
{
    // A screen of the table opened from another screen or a hook is held to its item's right too.
    m_porteiroAnterior = g_UMenuPrincipal_Porteiro;
    g_UMenuPrincipal_Porteiro = this;
    MDI.Porteiro = [this](const QString &classe) { return podeAbrir(classe); };
}

TMenuPrincipal::~TMenuPrincipal()
{
    if (g_UMenuPrincipal_Porteiro == this) {
        // The menu built before this one (a second menu of the same run) keeps the gate.
        TMenuPrincipal *anterior = m_porteiroAnterior.data();
        g_UMenuPrincipal_Porteiro = anterior;
        if (anterior) {
            MDI.Porteiro = [anterior](const QString &classe) { return anterior->podeAbrir(classe); };
        } else {
            MDI.Porteiro = nullptr;
        }
    }
}

TConexao &TMenuPrincipal::ConexaoAtual() const
{
    if (Conexao) {
        return *Conexao;
    }
    if (DM1 && DM1->ZConnection) {
        return *DM1->ZConnection;
    }
    throw Exception(QStringLiteral("TMenuPrincipal: \rA conexão não foi informada."));
}

TUserControl *TMenuPrincipal::userControl() const
{
    return UserControl ? UserControl : UserControlAtual();
}

QString TMenuPrincipal::caption() const
{
    return m_host ? m_host->windowTitle() : QString();
}

QString TMenuPrincipal::escolherArquivo(const TDialogoArquivo &d) const
{
    if (EscolherArquivo) {
        return EscolherArquivo(d);
    }
    QFileDialog dlg(m_host, d.titulo, d.pasta, UMenuPrincipal_FiltroQt(d.filtro));
    dlg.setAcceptMode(d.salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(d.salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString ext = d.extensao;
    ext.remove(QStringLiteral("*.")).remove(QLatin1Char('.'));
    dlg.setDefaultSuffix(ext);
    if (!d.arquivo.isEmpty()) {
        dlg.selectFile(d.arquivo);
    }
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

// --- Building ----------------------------------------------------------------------------------

void TMenuPrincipal::Montar()
{
    if (!m_menu) {
        return;
    }
    // A second build replaces the first one's menus (their items go with them).
    for (TMenuItemEx *item : std::as_const(m_itens)) {
        if (m_menu->Items().contains(item)) {
            delete item;
        }
    }
    m_itens.clear();
    TMenuItemEx *pais[3] = {nullptr, nullptr, nullptr};
    for (const UMenuPrincipal_No &no : UMenuPrincipal_Arvore) {
        const QString cap = UMenuPrincipal_Txt(no.caption);
        TMenuItemEx *item =
            no.nivel == 0 ? m_menu->AddItem(cap, true) : pais[no.nivel - 1]->AddItem(nullptr, cap, true);
        const QString nome = QString::fromLatin1(no.nome);
        item->setObjectName(nome);
        item->setVisible(!no.oculto);
        item->setEnabled(false);
        pais[no.nivel] = item;
        m_itens.insert(nome, item);
        if (no.nivel > 0) {
            connect(item, &QAction::triggered, this, [this, nome] { Executar(nome); });
        }
    }
    for (const auto &a : UMenuPrincipal_Atalhos) {
        TMenuItemEx *item = m_itens.value(QString::fromLatin1(a.nome));
        item->setShortcut(QKeySequence(a.tecla));
        // The window holds the action too, so the key works whether or not a menu is open.
        if (m_host) {
            m_host->addAction(item);
        }
    }
    // Shown by ControleMenu once the menu state is set.
    m_itens.value(QStringLiteral("mnuServicos"))->setVisible(false);
    montarAcoes();
    RegistrarDireitosExtras();
}

void TMenuPrincipal::RegistrarTela(const QString &item, const QString &classe, std::function<void()> abrir)
{
    if (!m_itens.contains(item) || m_itens.value(item)->menu()) {
        throw Exception(QStringLiteral("TMenuPrincipal.RegistrarTela: \rItem de menu inexistente: ") + item);
    }
    m_telas.insert(item, TTela{classe, std::move(abrir)});
}

TMenuItemEx *TMenuPrincipal::Item(const QString &nome) const
{
    return m_itens.value(nome);
}

QList<TMenuItemEx *> TMenuPrincipal::Itens() const
{
    QList<TMenuItemEx *> out;
    std::function<void(const TMenuItemEx *)> descer = [&](const TMenuItemEx *pai) {
        for (TMenuItemEx *filho : pai->Items()) {
            out << filho;
            descer(filho);
        }
    };
    if (m_menu) {
        for (const TMenuItemEx *top : m_menu->Items()) {
            descer(top);
        }
    }
    return out;
}

void TMenuPrincipal::acao(const QString &item, std::function<void()> executar, std::function<bool()> disponivel)
{
    m_acoes.insert(item, TAcao{std::move(executar), std::move(disponivel)});
}

bool TMenuPrincipal::disponivel(const QString &item) const
{
    const auto a = m_acoes.constFind(item);
    if (a != m_acoes.constEnd() && a->disponivel) {
        return a->disponivel();
    }
    return m_telas.contains(item);
}

bool TMenuPrincipal::Permitido(const QString &item) const
{
    // As ControleMenu enables them whatever the rights.
    if (item == QLatin1String("mnuManutencao") || item == QLatin1String("AtualizarSistema1")) {
        return true;
    }
    const TUserControl *uc = userControl();
    if (item == QLatin1String("Configuracoes1") && uc && !uc->Logado()) {
        return true; // behind the support password the item asks
    }
    TMenuRights direitos = Direitos;
    if (!direitos && uc) {
        direitos = uc->MenuRights();
    }
    return direitos && direitos(item);
}

bool TMenuPrincipal::revalidar()
{
    TUserControl *uc = userControl();
    if (!uc || !uc->Logado() || uc->Revalidar()) {
        return true;
    }
    ShowMessageBox(QStringLiteral("Sua sessão foi encerrada: o operador foi bloqueado pelo administrador."), caption(),
                   MsgFlags::Warning);
    // The host closes the screens and asks for a login, as its "Login / Logout" does.
    if (LoginLogout) {
        LoginLogout();
    } else {
        Atualizar();
    }
    return false;
}

bool TMenuPrincipal::podeAbrir(const QString &classe)
{
    // Every screen opened reads the operator again (inside an item's handler Executar did).
    if (m_executando.isEmpty() && !revalidar()) {
        return false;
    }
    QStringList itens;
    for (auto t = m_telas.cbegin(); t != m_telas.cend(); ++t) {
        if (t->classe == classe) {
            itens << t.key();
        }
    }
    if (itens.isEmpty() || itens.contains(m_executando)) {
        return true; // not a screen of the table, or its own item's handler (checked there)
    }
    for (const UMenuPrincipal_Modo &m : UMenuPrincipal_Modos) {
        if (classe != QLatin1String(m.classe)) {
            continue;
        }
        if (!m.modo()) {
            itens.removeAll(QLatin1String(m.item));
        } else if (!itens.contains(QLatin1String(m.item))) {
            itens << QLatin1String(m.item);
        }
    }
    for (const QString &item : std::as_const(itens)) {
        if (Permitido(item)) {
            return true;
        }
    }
    ShowMessageBox(TUserControl::TextoSemPermissao(), caption(), MsgFlags::Warning);
    return false;
}

void TMenuPrincipal::Executar(const QString &item)
{
    // Every item and category button comes here: whatever fails is shown, nothing leaves the slot.
    const QByteArray handler = (item + QStringLiteral("Click")).toLatin1();
    GuardHandler(m_host ? static_cast<QObject *>(m_host) : this, handler.constData(), [this, &item] {
        // Whatever door called: the operator read again, then the item's own right.
        if (!revalidar()) {
            return;
        }
        if (!Permitido(item)) {
            ShowMessageBox(TUserControl::TextoSemPermissao(), caption(), MsgFlags::Warning);
            return;
        }
        const QString anterior = m_executando;
        m_executando = item;
        struct Volta
        {
            QString &alvo;
            QString valor;
            ~Volta() { alvo = valor; }
        } volta{m_executando, anterior};
        const auto a = m_acoes.constFind(item);
        if (a != m_acoes.constEnd()) {
            const std::function<void()> f = a->executar; // the handler may rebuild the table
            f();
        } else {
            abrir(item);
        }
    });
}

QWidget *TMenuPrincipal::abrir(const QString &item)
{
    const auto t = m_telas.constFind(item);
    if (t == m_telas.constEnd() || !t->abrir) {
        return nullptr;
    }
    const TTela tela = *t;
    if (!tela.classe.isEmpty()) {
        if (QWidget *aberto = MDI.FindForm(tela.classe)) {
            TrazerParaFrente(aberto);
            return nullptr;
        }
    }
    tela.abrir();
    if (tela.classe.isEmpty()) {
        return nullptr;
    }
    QWidget *nova = MDI.FindForm(tela.classe);
    TrazerParaFrente(nova);
    return nova;
}

bool TMenuPrincipal::aberta(const char *classe) const
{
    return MDI.FindForm(QString::fromLatin1(classe)) != nullptr;
}

bool TMenuPrincipal::guarda(const char *classe, const QString &mensagem) const
{
    if (!aberta(classe)) {
        return false;
    }
    ShowMessageBox(mensagem, caption(), MsgFlags::Information);
    return true;
}

void TMenuPrincipal::montarAcoes()
{
    m_acoes.clear();
    const auto sempre = [] { return true; };

    acao(
        QStringLiteral("Fechar1"),
        [this] {
            if (m_host) {
                m_host->close();
            }
        },
        sempre);
    acao(
        QStringLiteral("TokenCliente1"), [this] { token(true); }, sempre);
    acao(
        QStringLiteral("TokenDesconto1"), [this] { token(false); }, sempre);

    acao(QStringLiteral("ContasaPagar1"), [this] { contas(QStringLiteral("ContasaPagar1"), QStringLiteral("D")); });
    acao(QStringLiteral("ContasaReceber1"), [this] { contas(QStringLiteral("ContasaReceber1"), QStringLiteral("C")); });
    acao(QStringLiteral("APagar1"), [this] { relatorioContas(QStringLiteral("APagar1"), QStringLiteral("D"), false); });
    acao(QStringLiteral("AReceber1"),
         [this] { relatorioContas(QStringLiteral("AReceber1"), QStringLiteral("C"), false); });
    acao(QStringLiteral("Pagas1"), [this] { relatorioContas(QStringLiteral("Pagas1"), QStringLiteral("D"), true); });
    acao(QStringLiteral("Recebidas1"),
         [this] { relatorioContas(QStringLiteral("Recebidas1"), QStringLiteral("C"), true); });
    acao(QStringLiteral("Baixaporretornobancario1"), [this] {
        if (guarda("TlstContas", UMenuPrincipal_Txt(UMenuPrincipal_MsgContas))) {
            return;
        }
        if (IdOperadorLogado.isEmpty()) {
            ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), caption(), MsgFlags::Error);
            return;
        }
        abrir(QStringLiteral("Baixaporretornobancario1"));
    });

    const QString msgEstoque = UMenuPrincipal_Txt(UMenuPrincipal_MsgEstoque);
    acao(QStringLiteral("EntradanoEstoque1"), [this, msgEstoque] {
        movimento(QStringLiteral("EntradanoEstoque1"), "TlstMovimentacaoNFe", msgEstoque, QStringLiteral("E"));
    });
    acao(QStringLiteral("SaidanoEstoque1"), [this, msgEstoque] {
        movimento(QStringLiteral("SaidanoEstoque1"), "TlstMovimentacaoNFe", msgEstoque, QStringLiteral("S"));
    });
    const QString msgTransf = QStringLiteral("Uma janela da Transferência já está aberta.");
    acao(QStringLiteral("Entradas1"), [this, msgTransf] {
        movimento(QStringLiteral("Entradas1"), "TlstTransferenciaLoja", msgTransf, QStringLiteral("E"));
    });
    acao(QStringLiteral("Saidas1"), [this, msgTransf] {
        movimento(QStringLiteral("Saidas1"), "TlstTransferenciaLoja", msgTransf, QStringLiteral("S"));
    });
    acao(QStringLiteral("EntradadeServicos1"), [this] { servicos(QStringLiteral("EntradadeServicos1"), false); });
    acao(QStringLiteral("SaidadeServicos1"), [this] { servicos(QStringLiteral("SaidadeServicos1"), true); });
    for (const char *item : {"Ajuste1", "PerdaseDanos1"}) {
        const QString nome = QString::fromLatin1(item);
        acao(nome, [this, nome] {
            if (!aberta("TlstMovimentacaoNFe")) {
                abrir(nome);
            }
        });
    }
    acao(QStringLiteral("NFdeRetorno1"), [this, msgEstoque] {
        if (!guarda("TlstMovimentacaoNFe", msgEstoque)) {
            abrir(QStringLiteral("NFdeRetorno1"));
        }
    });

    acao(QStringLiteral("Pedidos1"), [this] {
        if (guarda("TfmdVendas", QStringLiteral("A lista de vendas não pode ser acessada no modo de venda."))) {
            return;
        }
        VendaDiretaAtiva = false;
        abrir(QStringLiteral("Pedidos1"));
    });
    acao(QStringLiteral("VendaDireta1"), [this] {
        if (aberta("TfmdVendas")) {
            return;
        }
        VendaDiretaAtiva = true;
        abrir(QStringLiteral("VendaDireta1"));
    });
    acao(QStringLiteral("VendaBalcao1"), [this] { vendaBalcao(); });

    for (const char *item :
         {"Processos1", "ManutencaodeProcessos1", "ConferenciadeProcessos1", "CriacaoRapidadeProcessos1"}) {
        const QString nome = QString::fromLatin1(item);
        acao(nome, [this, nome] { processos(nome); });
    }
    // The process report waits, as the process screens do, while one of them is open.
    acao(QStringLiteral("Processos2"), [this] { processos(QStringLiteral("Processos2")); });

    // The SAT/MF-e device operations.
    const QString semSat = QStringLiteral("\rSAT/MFe não inicializado\r");
    acao(
        QStringLiteral("AtualizarSATMFe1"),
        [this, semSat] {
            satPergunta(QStringLiteral("Deseja atualizar o software básico do SAT?"),
                        QStringLiteral("TfrmPrincipal.AtualizarSAT: ") + semSat, [this](ISatMenu &s) {
                            ShowMessageBox(s.AtualizarSoftwareSAT(), caption(), MsgFlags::Information);
                        });
        },
        sempre);
    acao(
        QStringLiteral("ExtrairLogs1"),
        [this, semSat] {
            sat(QStringLiteral("TfrmPrincipal.ExtrairLogs: ") + semSat, [this](ISatMenu &s) {
                TDialogoArquivo d;
                d.salvar = true;
                d.arquivo = QStringLiteral("SAT_LOG.txt");
                d.extensao = QStringLiteral("txt");
                const QString arquivo = escolherArquivo(d);
                if (arquivo.isEmpty()) {
                    return;
                }
                s.ExtrairLogs(arquivo);
                ShowMessageBox(QStringLiteral("Log extraido."), caption(), MsgFlags::Information);
            });
        },
        sempre);
    acao(
        QStringLiteral("ComunicarCertificado1"),
        [this, semSat] {
            sat(QStringLiteral("TfrmPrincipal.ComunicarCertificado: ") + semSat, [this](ISatMenu &s) {
                TDialogoArquivo d;
                d.filtro = QStringLiteral("Certificado|*.cer|Arquivo Texto|*.txt");
                const QString arquivo = escolherArquivo(d);
                if (!arquivo.isEmpty()) {
                    s.ComunicarSertificado(arquivo);
                }
            });
        },
        sempre);
    acao(
        QStringLiteral("Bloquear1"),
        [this, semSat] {
            satPergunta(QStringLiteral("Deseja bloquear o SAT?"), QStringLiteral("TfrmPrincipal.Bloquear: ") + semSat,
                        [this](ISatMenu &s) {
                            s.BloquearSat();
                            ShowMessageBox(respostaSat(s), caption(), MsgFlags::Information);
                        });
        },
        sempre);
    acao(
        QStringLiteral("Desbloquear1"),
        [this, semSat] {
            satPergunta(QStringLiteral("Deseja desbloquear o SAT?"),
                        QStringLiteral("TfrmPrincipal.Desbloquear: ") + semSat, [this](ISatMenu &s) {
                            s.DesbloquearSat();
                            ShowMessageBox(respostaSat(s), caption(), MsgFlags::Information);
                        });
        },
        sempre);
    acao(
        QStringLiteral("TesteFimaFim1"),
        [this, semSat] {
            satPergunta(QStringLiteral("Deseja executar o Teste Fim a Fim?"),
                        QStringLiteral("TfrmPrincipal.TesteFimaFim: ") + semSat, [this](ISatMenu &s) {
                            s.TesteFimAFim();
                            ShowMessageBox(respostaSat(s), caption(), MsgFlags::Information);
                        });
        },
        sempre);
    acao(
        QStringLiteral("ConsultarSATMFe1"),
        [this, semSat] {
            sat(QStringLiteral("TfrmPrincipal.ConsultarSATMFe: ") + semSat,
                [this](ISatMenu &s) { ShowMessageBox(s.ConsultarSat(), caption(), MsgFlags::Information); });
        },
        sempre);
    acao(
        QStringLiteral("ConsultarStatusOperacional1"), [this] { statusOperacional(); }, sempre);

    acao(
        QStringLiteral("AtualizarSistema1"), [this] { atualizarSistema(); }, sempre);
    acao(
        QStringLiteral("NovaEmpresa1"), [this] { novaEmpresa(); }, sempre);
    acao(
        QStringLiteral("Gertec1"), [this] { gertec(); }, [this] { return bool(GravarTerminalGertec); });
}

// --- Rights and buttons ------------------------------------------------------------------------

void TMenuPrincipal::AplicarDireitos()
{
    TUserControl *uc = userControl();
    if (uc) {
        uc->ChaveMenuAcesso = QString::fromLatin1(ItemAcesso);
    }
    TMenuRights direitos = Direitos;
    if (!direitos && uc) {
        direitos = uc->MenuRights();
    }
    QHash<TMenuItemEx *, bool> estado;
    bool falhou = false;
    // A submenu is enabled when one of its items is.
    std::function<bool(TMenuItemEx *)> aplicar = [&](TMenuItemEx *item) {
        const QList<TMenuItemEx *> filhos = item->Items();
        bool on = false;
        if (filhos.isEmpty()) {
            on = direitos && disponivel(item->objectName()) && direitos(item->objectName());
        } else {
            for (TMenuItemEx *f : filhos) {
                on = aplicar(f) || on;
            }
        }
        estado.insert(item, on);
        return on;
    };
    try {
        if (m_menu) {
            for (TMenuItemEx *top : m_menu->Items()) {
                aplicar(top);
            }
        }
    } catch (...) {
        falhou = true;
    }
    for (TMenuItemEx *item : m_itens) {
        item->setEnabled(!falhou && estado.value(item, false));
    }
}

void TMenuPrincipal::MontaBotao()
{
    try {
        if (!m_botoes) {
            throw Exception(QStringLiteral("O painel de botões não foi informado."));
        }
        m_botoes->Clear();
        QList<TButtonCategoryEx *> categorias;
        for (const char *cap : UMenuPrincipal_Categorias) {
            categorias << m_botoes->AddCategoria(UMenuPrincipal_Txt(cap), UMenuPrincipal_CorCategoria, true);
        }
        for (const auto &b : UMenuPrincipal_Botoes) {
            TMenuItemEx *item = m_itens.value(QString::fromLatin1(b.item));
            if (!item) {
                throw Exception(QStringLiteral("Item de menu inexistente: ") + QString::fromLatin1(b.item));
            }
            if (b.icone < Imagens.size()) {
                item->setIcon(Imagens[b.icone]);
            }
            if (QToolButton *btn = categorias[b.categoria]->AddItem(item->text(), item, item->isEnabled())) {
                btn->setObjectName(QStringLiteral("btn") + item->objectName());
            }
        }
        m_botoes->setEnabled(true);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("CriaBotoes") + QString::fromUtf8(e.what()));
    }
}

void TMenuPrincipal::ControleMenu()
{
    for (const char *nome : {"mnuManutencao", "AtualizarSistema1"}) {
        if (TMenuItemEx *item = m_itens.value(QString::fromLatin1(nome))) {
            item->setEnabled(true);
        }
    }
    if (TMenuItemEx *servicos = m_itens.value(QStringLiteral("mnuServicos"))) {
        servicos->setVisible(true);
    }
    // Before a login only what a login may need: the connection settings, behind the support
    // password the item asks. Everything else (backup and restore among them) waits for an
    // operator with the right.
    const TUserControl *uc = userControl();
    if (uc && !uc->Logado() && disponivel(QStringLiteral("Configuracoes1"))) {
        if (TMenuItemEx *item = m_itens.value(QStringLiteral("Configuracoes1"))) {
            item->setEnabled(true);
        }
    }
}

void TMenuPrincipal::Atualizar()
{
    AplicarDireitos();
    try {
        MontaBotao();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), caption(), MsgFlags::Error);
    }
    ControleMenu();
}

void TMenuPrincipal::RegistrarDireitosExtras()
{
    // The catalogue as far as it is known; the screens that carry the other rights add theirs
    // with the same call when they are built.
    const TDireitoExtra direitos[] = {
        {QStringLiteral("lstCaixas"), QStringLiteral("Acessoaocaixa1"), QStringLiteral("Acesso ao Caixa"),
         QStringLiteral("Caixas")},
        {QStringLiteral("frmVendaBalcao"), QStringLiteral("BtnCancel"), QStringLiteral("Cancelar Venda"),
         QStringLiteral("Venda Balcão")},
    };
    for (const TDireitoExtra &d : direitos) {
        TUserControl::RegistrarDireitoExtra(d);
    }
}

// --- Handlers ----------------------------------------------------------------------------------

void TMenuPrincipal::contas(const QString &item, const QString &tipo)
{
    if (guarda("TlstContas", UMenuPrincipal_Txt(UMenuPrincipal_MsgContas))) {
        return;
    }
    TipoContaAtual = tipo;
    abrir(item);
}

void TMenuPrincipal::relatorioContas(const QString &item, const QString &tipo, bool baixadas)
{
    if (aberta("TrptContas")) {
        return;
    }
    TipoContaAtual = tipo;
    ContasBaixadasAtual = baixadas;
    abrir(item);
}

void TMenuPrincipal::movimento(const QString &item, const char *classe, const QString &mensagem, const QString &tipo)
{
    if (guarda(classe, mensagem)) {
        return;
    }
    TipoMovimentoAtual = tipo;
    abrir(item);
}

void TMenuPrincipal::servicos(const QString &item, bool saida)
{
    if (guarda("TlstServicos", QStringLiteral("Uma janela do serviço já está aberta."))) {
        return;
    }
    ServicoSaida = saida;
    abrir(item);
}

void TMenuPrincipal::processos(const QString &item)
{
    for (const char *classe : {"TlstCriaProcessos", "TfmdCriaProcessos", "TfrmManutencaoProcessos"}) {
        if (aberta(classe)) {
            return;
        }
    }
    abrir(item);
}

void TMenuPrincipal::vendaBalcao()
{
    QWidget *tela = abrir(QStringLiteral("VendaBalcao1"));
    if (!tela || m_vendaBalcao == tela) {
        return;
    }
    // The counter sale uses F8 and F11 itself while it is open; they come back when it goes,
    // however it goes.
    m_vendaBalcao = tela;
    for (const char *nome : {ItemCriacaoRapida, ItemContasReceber}) {
        TMenuItemEx *item = m_itens.value(QString::fromLatin1(nome));
        if (item && !m_atalhosRetirados.contains(item->objectName())) {
            m_atalhosRetirados.insert(item->objectName(), item->shortcut());
            item->setShortcut(QKeySequence());
        }
    }
    connect(tela, &QObject::destroyed, this, [this] {
        for (auto it = m_atalhosRetirados.cbegin(); it != m_atalhosRetirados.cend(); ++it) {
            if (TMenuItemEx *item = m_itens.value(it.key())) {
                item->setShortcut(it.value());
            }
        }
        m_atalhosRetirados.clear();
    });
}

void TMenuPrincipal::token(bool cliente)
{
    const Cfg::TConfigEntry &chave = cliente ? Cfg::InfoGeral_SenhaCliente : Cfg::InfoGeral_SenhaDesconto;
    const QString titulo = cliente ? QStringLiteral("Token para liberação do Cliente:\r")
                                   : QStringLiteral("Token para liberação do Desconto:\r");
    try {
        TConexao &c = ConexaoAtual();
        QString valor = CfgText(c, chave);
        if (valor.isEmpty()) {
            valor = TSenha::NovaSenhaAleatoria();
            SetCfgText(c, chave, valor, true);
        }
        QFont fonte = QApplication::font();
        fonte.setPointSize(12);
        ShowTimedMessage(titulo + valor, caption(), 10, &fonte, tmAvisoAutomatico);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), caption(), MsgFlags::Error);
    }
}

void TMenuPrincipal::sat(const QString &prefixo, const std::function<void(ISatMenu &)> &operacao)
{
    try {
        if (!Sat) {
            throw Exception(QStringLiteral("SAT/MFe não inicializado"));
        }
        operacao(*Sat);
    } catch (const std::exception &e) {
        ShowMessageBox(prefixo + QString::fromUtf8(e.what()), caption(), MsgFlags::Error);
    }
}

void TMenuPrincipal::satPergunta(const QString &pergunta, const QString &prefixo,
                                 const std::function<void(ISatMenu &)> &op)
{
    sat(prefixo, [&](ISatMenu &s) {
        if (ShowMessageBox(pergunta, caption(), MsgFlags::Question) == MsgResult::Yes) {
            op(s);
        }
    });
}

QString TMenuPrincipal::respostaSat(ISatMenu &s) const
{
    const TRespostaSat r = s.GetResposta();
    return PadLeft(QString::number(r.CodigoDeRetorno), QStringLiteral("0"), 5) + QLatin1Char(' ') + r.MensagemRetorno;
}

void TMenuPrincipal::statusOperacional()
{
    sat(QStringLiteral("ConsultarStatusOperacional: \r"), [this](ISatMenu &s) {
        const TStatusOperacionalSat st = s.GetStatusOperacional();
        const QStringList linhas = {
            QString(),
            QStringLiteral("RETORNO DO STATUS OPERACIONAL"),
            QString(),
            QStringLiteral("NSERIE.........: ") + st.NSERIE,
            QStringLiteral("LAN_MAC........: ") + st.LAN_MAC,
            QStringLiteral("STATUS_LAN.....: ") + st.STATUS_LAN,
            QStringLiteral("NIVEL_BATERIA..: ") + st.NIVEL_BATERIA,
            QStringLiteral("MT_TOTAL.......: ") + st.MT_TOTAL,
            QStringLiteral("MT_USADA.......: ") + st.MT_USADA,
            QStringLiteral("DH_ATUAL.......: ") + UMenuPrincipal_Momento(st.DH_ATUAL),
            QStringLiteral("VER_SB.........: ") + st.VER_SB,
            QStringLiteral("VER_LAYOUT.....: ") + st.VER_LAYOUT,
            QStringLiteral("ULTIMO_CFe.....: ") + st.ULTIMO_CFe,
            QStringLiteral("LISTA_INICIAL..: ") + st.LISTA_INICIAL,
            QStringLiteral("LISTA_FINAL....: ") + st.LISTA_FINAL,
            QStringLiteral("DH_CFe.........: ") + UMenuPrincipal_Momento(st.DH_CFe),
            QStringLiteral("DH_ULTIMA......: ") + UMenuPrincipal_Momento(st.DH_ULTIMA),
            QStringLiteral("CERT_EMISSAO...: ") + UMenuPrincipal_Data(st.CERT_EMISSAO),
            QStringLiteral("CERT_VENCIMENTO: ") + UMenuPrincipal_Data(st.CERT_VENCIMENTO),
            QStringLiteral("ESTADO_OPERACAO: ") + st.ESTADO_OPERACAO,
        };
        ShowMessageBox(linhas.join(QLatin1Char('\r')), QStringLiteral("Retorno do status operacional"),
                       MsgFlags::Information);
    });
}

void TMenuPrincipal::atualizarSistema()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TConexao &c = ConexaoAtual();
        TAtualizador atualizador;
        atualizador.Conector = &c;
        atualizador.VersaoBD = VersaoBD > 0 ? VersaoBD : TDefZUVO(c, false).VersaoBDPrograma();
        atualizador.CNPJ = Empresa.CNPJ;
        atualizador.Execute(Manual);
        QApplication::restoreOverrideCursor();
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(e.message(), caption(), MsgFlags::Error);
    }
}

void TMenuPrincipal::novaEmpresa()
{
    TConexao &conexao = ConexaoAtual();
    QMainWindow *host = m_host;
    MDI.CriaForm(QString::fromLatin1(TfrmNovaEmpresa::staticMetaObject.className()),
                 [&conexao, host] { return static_cast<QWidget *>(new TfrmNovaEmpresa(conexao, host)); });
}

void TMenuPrincipal::gertec()
{
    if (!GravarTerminalGertec) {
        AvisarGanchoAusente(QStringLiteral("O arquivo do terminal de consulta"), caption());
        return;
    }
    const QString pasta = QStringLiteral("C:\\Program Files (x86)\\Gertec\\ServUni2\\BD");
    ShowTimedMessage(QStringLiteral("O arquivo deve ser salvo dento de uma pasta específica do sistema ServUni.\r"
                                    "Normalmente esta pasta se encontra em: ") +
                         pasta,
                     QStringLiteral("Arquivo para terminal de consulta"), 2, nullptr, tmAviso);
    TDialogoArquivo d;
    d.salvar = true;
    d.titulo = QStringLiteral("Arquivo para terminal de consulta de preço");
    d.pasta = pasta;
    d.arquivo = QStringLiteral("PRICETAB");
    d.extensao = QStringLiteral("TXT");
    d.filtro = QStringLiteral("arquivo texto|*.txt");
    const QString arquivo = escolherArquivo(d);
    if (arquivo.isEmpty()) {
        return;
    }
    TReturnBoolean r;
    try {
        r = GravarTerminalGertec(ConexaoAtual(), QFileInfo(arquivo).absolutePath());
    } catch (const Exception &e) {
        r.HasError = true;
        r.Mensage = e.message();
    }
    ShowMessageBox(r.Mensage, QString(), r.HasError ? MsgFlags::Error : MsgFlags::Information);
}
