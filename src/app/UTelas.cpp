#include "app/UTelas.h"

#include "accountingexport/UEmailSMTP.h"
#include "accountingexport/USendSpedFile.h"
#include "accountingexport/ui/UfrmFortes.h"
#include "clinic/Blo.Internacao.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uFchInternacao.h"
#include "clinic/ui/uFrmHistorico.h"
#include "clinic/ui/uLstConsultas.h"
#include "clinic/ui/uLstExames.h"
#include "clinic/ui/uLstInternacao.h"
#include "clinic/ui/uLstLeito.h"
#include "clinic/ui/uLstLotes.h"
#include "clinic/ui/uLstPlanoVacinacao.h"
#include "core/Currency.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "database/ui/UfrmBackup.h"
#include "database/ui/UfrmRestore.h"
#include "devices/USatFactory.h"
#include "devices/ui/UTelasCaixa.h"
#include "devices/ui/UfrmEnviaVFPe.h"
#include "devices/ui/UfrmSangria.h"
#include "devices/ui/UrptFechamentoCaixa.h"
#include "finance/ui/UCheques.h"
#include "finance/ui/UDescriminacao.h"
#include "finance/ui/UfrmBoletoCompetencia.h"
#include "finance/ui/UfrmComparativoContas.h"
#include "finance/ui/UfrmComparativoRecebidoPago.h"
#include "finance/ui/UfrmControleCaixa.h"
#include "finance/ui/UfrmDRE.h"
#include "finance/ui/UfrmFluxo.h"
#include "finance/ui/UfrmGeracaoHonorarios.h"
#include "finance/ui/UfrmGerarComissao.h"
#include "finance/ui/UfrmGerarMensalidade.h"
#include "finance/ui/UfrmRenegociacao.h"
#include "finance/ui/UfrmRetornoBancario.h"
#include "finance/ui/UlstCaixas.h"
#include "finance/ui/UlstCentroCusto.h"
#include "finance/ui/UlstContas.h"
#include "finance/ui/UlstContasCaixa.h"
#include "finance/ui/UlstLivroCaixa.h"
#include "finance/ui/UrptCarneBloqueto.h"
#include "finance/ui/UrptCarneBoleto.h"
#include "finance/ui/UrptCheques.h"
#include "finance/ui/UrptCobranca.h"
#include "finance/ui/UrptContas.h"
#include "finance/ui/UrptDescriminacaoHonorarios.h"
#include "finance/ui/UrptNotaPromissoria.h"
#include "finance/ui/UrptParcelasEmAberto.h"
#include "finance/ui/UrptPlanoContasCaixa.h"
#include "finance/ui/UrptPosicaoCheques.h"
#include "finance/ui/UrptValorPorTipoPg.h"
#include "finance/ui/uFrmCreditoDebito.h"
#include "finance/ui/uFrmDevolucaoCredito.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/uDtoVenda.h"
#include "fiscal/ui/UfmdMovimentacaoNFe.h"
#include "fiscal/ui/UfchNFReferenciada.h"
#include "fiscal/ui/UfrmCancelaNFe.h"
#include "fiscal/ui/UfrmCartaCorrecao.h"
#include "fiscal/ui/UfrmNotaRetorno.h"
#include "fiscal/ui/UlstMovimentacaoNFe.h"
#include "fiscal/ui/UrptRomaneio.h"
#include "fiscal/ui/UfrmEmglobamento.h"
#include "fiscal/UImportarNFe.h"
#include "fiscal/ui/UfrmNfvc.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "sales/ui/UfrmEntradaManual.h"
#include "fiscal/ui/uFrmNfse.h"
#include "fiscal/ui/uLstServicos.h"
#include "fiscal/ui/UlstManifesto.h"
#include "petshop/Dto.Vendas.h"
#include "petshop/ui/uFchRap.h"
#include "petshop/ui/uFmdRap.h"
#include "petshop/ui/uFrmAgendaServ.h"
#include "petshop/ui/uFrmAniversariantes.h"
#include "petshop/ui/uLstPets.h"
#include "petshop/ui/uLstRap.h"
#include "purchasing/ui/UfrmGeracaoCompras.h"
#include "purchasing/ui/UfrmImportarXML.h"
#include "purchasing/ui/UlstCompras.h"
#include "purchasing/ui/UrptCompras.h"
#include "purchasing/ui/UlstTransferenciaLoja.h"
#include "purchasing/ui/uFrmDownloadXML.h"
#include "registries/Blo.SetoresPorOperador.h"
#include "registries/ui/UAIDF.h"
#include "registries/ui/UCFOP.h"
#include "registries/ui/UCatalogos.h"
#include "registries/ui/UCategorias.h"
#include "registries/ui/UClassificacao.h"
#include "registries/ui/UGrupoProdutos.h"
#include "registries/ui/UMaquinetaPOS.h"
#include "registries/ui/UMarcas.h"
#include "registries/ui/UNCM.h"
#include "registries/ui/UNaturezaOperacao.h"
#include "registries/ui/UTipoPg.h"
#include "registries/ui/UfchPessoas.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UfrmPesquisaProduto.h"
#include "registries/ui/UlstOperadores.h"
#include "registries/ui/UlstPessoas.h"
#include "registries/ui/UlstProtudos.h"
#include "relations/ui/URotas.h"
#include "relations/ui/UlstBancoHoras.h"
#include "relations/ui/UrptContraCheque.h"
#include "relations/ui/UfrmListaPendentes.h"
#include "relations/ui/UfrmManutencaoProcessos.h"
#include "relations/ui/UProcessosBase.h"
#include "relations/ui/UfmdCriaProcessos.h"
#include "relations/ui/UlstCriaProcessos.h"
#include "relations/ui/UrptProcessos.h"
#include "relations/ui/UfrmOperadoras.h"
#include "relations/ui/UlstEntrega.h"
#include "relations/ui/UlstProspeccao.h"
#include "relations/ui/UrptProspeccao.h"
#include "relations/ui/UrptComprovanteEntregaParcial.h"
#include "relations/ui/uFrmControle.h"
#include "sales/PrerequisitosNFCe.h"
#include "sales/uVenda.h"
#include "sales/ui/UfrmDevolucao.h"
#include "sales/ui/UDocumentosVenda.h"
#include "sales/ui/UMontaMalaDireta.h"
#include "sales/ui/UfrmTextoContrato.h"
#include "sales/ui/UrptMalaDireta.h"
#include "sales/ui/UfmdVendas.h"
#include "sales/ui/UfrmEnviarPagamento.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmReimprimir.h"
#include "sales/ui/UfrmVendaBalcao.h"
#include "sales/ui/UlstPlanoVendas.h"
#include "sales/ui/UlstVendas.h"
#include "sales/ui/UrptComprovanteEntrega.h"
#include "sales/ui/UrptVenda.h"
#include "sales/ui/uFrmTrocaPontos.h"
#include "sales/ui/uRptPontuacaoCliente.h"
#include "shell/USenhaSuporte.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmConfiguracoes.h"
#include "shell/ui/UfrmConfiguracoesLivres.h"
#include "shell/ui/UfrmPermissoes.h"
#include "shell/ui/UfrmSobre.h"
#include "shell/ui/UfrmTrocaSenha.h"
#include "shell/ui/UfrmUsuarios.h"
#include "reports/ui/UrptBonificacao.h"
#include "reports/ui/UrptClienteClassificacao.h"
#include "reports/ui/UrptComissaoSaldoVendedor.h"
#include "reports/ui/UrptCurvaABCVenda.h"
#include "reports/ui/UrptFichaCliente.h"
#include "reports/ui/UrptVendasPeriodo.h"
#include "reports/ui/UrptDetalhesDaVenda.h"
#include "reports/ui/UrptDetalhesdaConta.h"
#include "reports/ui/UrptProdutosVenda.h"
#include "reports/ui/UrptServicosEmitidosNoDia.h"
#include "reports/ui/UrptVendasnoDiaProdutos.h"
#include "reports/ui/UrptEstoque.h"
#include "reports/ui/UrptGanhoPorVenda.h"
#include "reports/ui/UrptInventario.h"
#include "reports/ui/UfrmIndicadorProspeccao.h"
#include "reports/ui/UfrmMapaVenda.h"
#include "reports/ui/UrptClienteporContador.h"
#include "reports/ui/UrptDezMaisProdutosVendidos.h"
#include "reports/ui/UrptDezMelhoresClientesContas.h"
#include "reports/ui/UrptDezMelhoresClientesVendas.h"
#include "reports/ui/UrptRecebimentoDiaAtrazado.h"
#include "reports/ui/UrptVendasporVendedor.h"
#include "reports/ui/UrptAlmoxarifado.h"
#include "reports/ui/UrptComposicao.h"
#include "reports/ui/UrptCustoVeiculo.h"
#include "reports/ui/UrptMovimentacaoAnalitico.h"
#include "reports/ui/UrptProdutoEstoqueMinimo.h"
#include "reports/ui/UrptProdutoFornecedor.h"
#include "reports/ui/UrptProdutosTributacao.h"
#include "reports/ui/UrptRelacaoSimplesProduto.h"
#include "reports/ui/UrptTotalPorCFOP.h"
#include "reports/ui/UrptTotalPorCST.h"
#include "reports/ui/UrptTributacaoPisCofins.h"
#include "sales/ui/UGanhoPorVenda.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/uTerminalConsulta.h"
#include "stock/ui/UEstoqueDialogos.h"
#include "stock/ui/UEstoques.h"
#include "stock/ui/USetores.h"
#include "stock/ui/USolicitacao.h"
#include "stock/ui/UTabelaPrecos.h"
#include "stock/ui/UfrmAjuste.h"
#include "stock/ui/UfrmAvaria.h"
#include "stock/ui/UfrmGerarArquivos.h"
#include "stock/ui/UfrmMovimentacaoProduto.h"
#include "stock/ui/UfrmSocilitacaoAutorizacao.h"
#include "stock/ui/UrptCurvaAbcEstoque.h"
#include "stock/ui/UrptEntradaSaidaProdutos.h"
#include "stock/ui/UrptEstoquePorLocal.h"
#include "stock/ui/UrptEtiqueta.h"
#include "taxfiles/ui/UfrmSped.h"

#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

namespace {

// The gain-per-sale report as the sales screens drive it for one sale: the window is made
// hidden, prints the sale, and goes when its preview has closed (the preview is modal).
class UTelas_GanhoPorVenda : public TJanelaGanhoPorVenda
{
public:
    explicit UTelas_GanhoPorVenda(QWidget *parent) : m_rpt(std::make_unique<TrptGanhoPorVenda>(parent))
    {
        m_rpt->setWindowFlag(Qt::Window, true);
    }
    void BtnImprimirClick() override
    {
        m_rpt->IdVenda = IdVenda;
        m_rpt->BtnPrint->click();
    }

private:
    std::unique_ptr<TrptGanhoPorVenda> m_rpt;
};

} // namespace

void RegistrarTelas(TMenuPrincipal &m)
{
    // The search dialog and the choosers through which the stock lookup asks the user.
    InstalarDialogosEstoque();
    // The retry question of the card receipts.
    InstalarReimprimir();

    // Acesso
    TfrmPermissoes::SetMenuPrincipal(m.Menu());
    Tela<TfrmUsuarios>(m, "Acesso1", [] { return new TfrmUsuarios(UserControlAtual()); });
    Tela<TfrmTrocaSenha>(m, "TrocarSenha1", [] { return new TfrmTrocaSenha(UserControlAtual()); });
    m.RegistrarTela(QString::fromLatin1(TMenuPrincipal::ItemLoginLogout), QString(), [&m] {
        if (m.LoginLogout) {
            m.LoginLogout();
        }
    });

    // Cadastro
    RegistrarDireitosCatalogos();
    Tela<TlstClassificacao>(m, "Classificacoes1");
    Tela<TlstCategorias>(m, "Categorias1");
    Tela<TlstMarcas>(m, "Marcas1");
    Tela<TlstTipoPg>(m, "TiposdePG1");
    Tela<TlstCFOP>(m, "CFOPs1");
    Tela<TlstNCM>(m, "NCMs1");
    Tela<TlstGrupoProdutos>(m, "GrupodeProdutos1");
    RegistrarDireitosPessoas();
    RegistrarDireitosProdutos();
    RegistrarDireitosListaPessoas();
    RegistrarDireitosListaProdutos();
    Tela<TlstPessoas>(m, "Pessoas1");
    Tela<TlstProtudos>(m, "Produtos1");
    RegistrarDireitosPlanoVacinacao();
    RegistrarDireitosFchConsultas();
    Tela<TlstPlanoVacinacao>(m, "PlanoVacinacao1");
    RegistrarDireitosExames();
    Tela<TlstExames>(m, "Exames1");
    RegistrarDireitosLotes();
    Tela<TlstLotes>(m, "Lotes1");
    RegistrarDireitosLstConsultas();
    Tela<TlstConsultas>(m, "Consultas1");
    RegistrarDireitosLeitos();
    Tela<TlstLeito>(m, "Leitos1");
    RegistrarDireitosFchInternacao();
    RegistrarDireitosLstInternacao();
    Tela<TlstInternacao>(m, "Internacao1");
    // A hospitalisation row of the pet's history opens the stay read-only (no list).
    TfrmHistorico::AbrirInternacaoPorItem = [&m](qint64 aIdVendaItem) {
        BloInternacao::TInternacaoBlo blo(&m.ConexaoAtual());
        TReturnObjLst<DtoInternacao::TInternacaoDto> r =
            blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(aIdVendaItem));
        if (r.HasError) {
            ShowMessageBox(r.Mensage, QStringLiteral("Histórico"), MsgFlags::Error);
            return;
        }
        DtoInternacao::TInternacaoDto *primeira = r.Value ? r.Value->First() : nullptr;
        if (!primeira) {
            return;
        }
        MDI.CriaForm<TfchInternacao>();
        if (auto *t = MDI.FormCriado<TfchInternacao>()) {
            t->fConector = &m.ConexaoAtual();
            // The screen takes the object over.
            t->Execute(nullptr, r.Value->Extract(primeira));
        }
    };
    Tela<TfrmHistorico>(m, "HistoricodosPets1");
    // One search window at a time: an open one is only brought forward.
    m.RegistrarTela(QStringLiteral("PesquisadeProdutos1"), QStringLiteral("TfrmPesquisaProduto"), [&m] {
        const bool aberta = MDI.FindForm<TfrmPesquisaProduto>();
        MDI.CriaForm<TfrmPesquisaProduto>();
        auto *t = MDI.FormCriado<TfrmPesquisaProduto>();
        if (t && !aberta) {
            t->fConector = &m.ConexaoAtual();
            t->Execute();
        }
    });
    RegistrarDireitosOperadores();
    Tela<TlstOperadores>(m, "SetoresporOperador1");
    RegistrarDireitosSolicitacao();
    Tela<TlstSetores>(m, "Setores1");
    // At login the operator's person is the operator's first link to a sector.
    TfrmPrincipal::LerPessoaOperador = [](TConexao &conexao, int idOperador) {
        TfrmPrincipal::TPessoaOperador p;
        TSetoresPorOperadorBlo blo(&conexao);
        const TReturnObjLst<TSetoresPorOperadorDto> links = blo.SelectBy(QStringLiteral("idOperador"), idOperador);
        p.HasError = links.HasError;
        p.Mensage = links.Mensage;
        if (!links.HasError && links.Value && links.Value->First()) {
            const TSetoresPorOperadorDto *l = links.Value->First();
            p.Encontrado = true;
            p.IdPessoa = l->IdPessoa.Value();
            p.RazaoSocial = l->RazaoSocial.Value();
        }
        return p;
    };
    RegistrarDireitosPets();
    Tela<TlstPets>(m, "Pets1");
    Tela<TfrmAniversariantes>(m, "Aniversariantes1");
    // Clínica: the service schedule. Its hooks TfrmAgendaServ::AbrirRap (the service ticket) and
    // TfrmAgendaServ::PagarVenda (the counter-sale hand-over) are set with the ticket screens below.
    Tela<TfrmAgendaServ>(m, "Agenda1");

    // The one mail sender of the system's own messages with attachments.
    CriarEmail = [] { return std::unique_ptr<TEmail>(std::make_unique<TEmailSMTP>()); };
    // Contabilidade: the export to the accounting system, with the period's XML folders of the
    // NF-e emitter and of the SAT driver; an exception of one source is shown, a month without
    // documents is not.
    TfrmFortes::PastasXML = [](TConexao &conexao, const QDate &inicio, const QDate &fim) {
        QList<TReturnList<QString>> pastas;
        auto falha = [&pastas](const std::exception &e) {
            TReturnList<QString> r;
            r.Mensage = QString::fromUtf8(e.what());
            pastas << r;
        };
        try {
            if (TEmissorNFe *emissor = TEmissorNFeFactory::GetEmissorNFe(toNFe, conexao, toEmissao)) {
                pastas << emissor->GetXMLsPeriodo(inicio, fim);
                pastas.last().Mensage.clear();
            }
        } catch (const std::exception &e) {
            falha(e);
        }
        try {
            if (ISat sat = GetSatAtual()) {
                pastas << sat->GetXMLsPeriodo(inicio, fim);
                pastas.last().Mensage.clear();
            }
        } catch (const std::exception &e) {
            falha(e);
        }
        return pastas;
    };
    TfrmFortes::EnviarArquivo = SendSpedFile;
    m.RegistrarTela(QStringLiteral("Fortes1"), QStringLiteral("TfrmFortes"), [] {
        const bool aberta = MDI.FindForm<TfrmFortes>();
        MDI.CriaForm<TfrmFortes>();
        auto *t = MDI.FormCriado<TfrmFortes>();
        if (t && !aberta) {
            t->Execute();
        }
    });
    // The monthly tax files, packed with the same XML folders and sent by the same upload. From
    // the menu they carry no fiscal-printer and no fuel registers.
    TfrmSped::PastasXML = TfrmFortes::PastasXML;
    TfrmSped::EnviarArquivo = SendSpedFile;
    m.RegistrarTela(QStringLiteral("EFDSINTEGRA1"), QStringLiteral("TfrmSped"), [] {
        MDI.CriaForm<TfrmSped>();
        if (auto *t = MDI.FormCriado<TfrmSped>()) {
            t->GravarDadosECF = false;
            t->GravarDadosLMC = false;
        }
    });

    // Estoque
    Tela<TlstEstoques>(m, "LocaisdeEstocagem1");
    Tela<TfrmAjuste>(m, "Ajuste1");
    Tela<TfrmAvaria>(m, "PerdaseDanos1");
    Tela<TfrmMovimentacaoProduto>(m, "MovimentacaodosProdutos1");
    Tela<TrptEstoquePorLocal>(m, "Estoqueporlocal1");
    Tela<TrptHistoricoTransferencia>(m, "Historicodetransferencia1");
    Tela<TrptEntradaSaidaProdutos>(m, "EntradaeSaidadeProdutos1");
    Tela<TrptPrecosPorProduto>(m, "PrecosporProduto1");
    Tela<TrptCurvaAbcEstoque>(m, "CurvaABCdoestoque1");
    // Loyalty points: the exchange (its new note opens in the note screens once they are bound
    // to TfrmTrocaPontos::AbrirNotas) and the report per customer.
    Tela<TfrmTrocaPontos>(m, "Premios1");
    // Goods receipt: a folder's suppliers' notes, or one note downloaded by its key.
    Tela<TfrmImportarXML>(m, "ImportarXMLs1");
    TfrmImportarXML::BaixarXML = BaixarXMLPorChave;
    // The product list's "Gerar Compras": open orders per supplier from the products to buy.
    TlstProtudos::AbrirGeracaoCompras = [] { MDI.CriaForm<TfrmGeracaoCompras>(); };
    Tela<TrptPontuacaoClientes>(m, "PontuacaoFidelidade1");
    // Estoque > Relatórios: the balances from the movement records.
    Tela<TrptEstoque>(m, "Estoque1");
    Tela<TrptInventario>(m, "Inventario1");
    // Vendas > Relatórios: the gain per sale, from the menu and for one sale from the sales screens.
    Tela<TrptGanhoPorVenda>(m, "GanhoporVenda1");
    Tela<TrptBonificacao>(m, "Bonificacao1");
    // Estoque > Relatórios > Detalhes da Venda, whose "Carnê" prints the sale's booklet.
    Tela<TrptDetalhesDaVenda>(m, "DetalhesdaVenda1");
    // The rest of the sales and customer family, each from its menu item.
    Tela<TrptClienteClassificacao>(m, "ClienteporClassificacao1");
    Tela<TrptProdutosVenda>(m, "VendasporProduto1");
    Tela<TrptVendasnoDiaProdutos>(m, "ProdutosVendidosporDia1");
    Tela<TrptServicosEmitidosNoDia>(m, "Servicosemitidosnodia1");
    Tela<TrptDetalhesdaConta>(m, "DetalhesdaConta1");
    Tela<TrptCurvaABCVenda>(m, "CurvaABCdaVenda1");
    Tela<TrptComissaoSaldoVendedor>(m, "ComissaoSaldoVendedor1");
    Tela<TrptFichaCliente>(m, "FichadoCliente1");
    RegistrarDireitosVendasPeriodo();
    Tela<TrptVendasPeriodo>(m, "VendasnoPeriodo1");
    // The pie-chart rankings of the sales, receivables and customers menus.
    Tela<TrptDezMaisProdutosVendidos>(m, "DezMaisProdutosVendidos1");
    Tela<TrptDezMelhoresClientesVendas>(m, "DezMelhoresClienteemVendas1");
    Tela<TrptVendasporVendedor>(m, "PercentualdeVendasporVendedor1");
    Tela<TrptDezMelhoresClientesContas>(m, "DezMelhoresClienteemPagamento1");
    Tela<TrptRecebimentoDiaAtrazado>(m, "PercentualdePagamentoemDiaAtrasado1");
    Tela<TrptClienteporContador>(m, "PercentualdeClientesporContadorCredenciada1");
    // The sellers' field work: the day-by-day sales map and the prospecting indicator.
    Tela<TfrmMapaVenda>(m, "MapadeVendas1");
    Tela<TfrmIndicadorProspeccao>(m, "IndicadordeProspeccao1");
    ImprimirCarneDaVenda = [&m](QWidget *pai, qint64 idVenda) {
        TrptCarneBloqueto carne(pai, &m.ConexaoAtual());
        carne.TipoOrigem = toVenda;
        carne.IdOrigem = QString::number(idVenda);
        carne.Imprimir();
    };
    CriarGanhoPorVenda = [](QWidget *parent) {
        return std::unique_ptr<TJanelaGanhoPorVenda>(std::make_unique<UTelas_GanhoPorVenda>(parent));
    };
    // The packing list: from its menu, and printed at once for the note list's, the stock
    // screens' and the store transfers' movements.
    Tela<TrptRomaneio>(m, "Romaneio1");
    SetImprimirRomaneio([&m](qint64 id, const QString &modo) { ImprimirRomaneioMovimentacao(id, modo, m.Host()); });
    // Estoque > Transferência entre Lojas: the transfers of each direction (the menu sets it and
    // refuses a second list).
    RegistrarDireitosTransferencia();
    Tela<TlstTransferenciaLoja>(m, "Entradas1");
    Tela<TlstTransferenciaLoja>(m, "Saidas1");
    // The tax reports, the analytic movement report, and the product, consumption and vehicle-cost reports.
    Tela<TrptTributacaoPisCofins>(m, "TributacaoPISCOFINS1");
    Tela<TrptTotalPorCFOP>(m, "TotalporCFOP1");
    Tela<TrptTotalPorCST>(m, "TotalporCST1");
    Tela<TrptProdutosTributacao>(m, "ProdutosporTributacao1");
    Tela<TrptMovimentacaoAnalitico>(m, "MovimentacaoAnalitica1");
    Tela<TrptProdutoFornecedor>(m, "ProdutosporFornecedor1");
    Tela<TrptProdutoEstoqueMinimo>(m, "ProdutosabaixodoEstoqueMinimo1");
    Tela<TrptRelacaoSimplesProduto>(m, "RelacaoSimplesdeProdutos1");
    Tela<TrptComposicao>(m, "Composicao1");
    Tela<TrptAlmoxarifado>(m, "SaidaporSetor1");
    Tela<TrptCustoVeiculo>(m, "CustoporVeiculo1");

    // Estoque: the note list of entries and of exits (the menu sets the direction and refuses a
    // second list). The note screens it opens are bound here as they come.
    RegistrarDireitosListaMovimentacao();
    Tela<TlstMovimentacaoNFe>(m, "EntradanoEstoque1");
    Tela<TlstMovimentacaoNFe>(m, "SaidanoEstoque1");
    // The service documents of both directions (the menu sets ServicoSaida first) and the
    // service-invoice files.
    RegistrarDireitosServicos();
    Tela<TlstServicos>(m, "EntradadeServicos1");
    Tela<TlstServicos>(m, "SaidadeServicos1");
    Tela<TfrmNfse>(m, "ArquivosdeServicos1");
    // Estoque > Manifesto Eletrônico: the cargo manifests with their emission, cancel and close.
    RegistrarDireitosManifesto();
    Tela<TlstManifesto>(m, "ManifestoEletronico1");
    TlstMovimentacaoNFe::EditorNota = TFormClass::Of<TfmdMovimentacaoNFe>();
    // Estoque > Englobamento: a customer's coupons grouped into one NF-e being assembled.
    Tela<TfrmEmglobamento>(m, "Englobamento1");
    // The note list's "Importar txt": the NF-e text file imported on the list's connection.
    TlstMovimentacaoNFe::ImportarTxt = [](TConexao &conexao, const QString &arquivo) {
        TImportarNFe importador(&conexao);
        TReturnBoolean r;
        importador.Importar(arquivo, r);
        return r;
    };
    // Its "Adicionar" on the "NFVC" type: the model-2 paper note, modal on the list's connection.
    TlstMovimentacaoNFe::NotaModelo2 = [](QWidget *pai, TConexao &conexao) {
        TfrmNfvc nota(pai);
        nota.fConector = &conexao;
        nota.Execute();
        nota.exec();
    };
    TfrmNfvc::EntradaManual = [](QWidget *pai, TConexao &conexao, TItemManualNfvc &item) {
        TfrmEntradaManual dlg(pai);
        dlg.SetConector(&conexao);
        dlg.SetAlterarValor(true);
        if (dlg.exec() != QDialog::Accepted || !dlg.Produto()) {
            return false;
        }
        const TProdutoDto &p = *dlg.Produto();
        item = {p.ID,          p.nome, p.un, p.cstICMS, p.Manufatura, p.IdEstoque, p.Quantidade,
                dlg.Preco() ? dlg.Preco()->Valor() : Currency(), dlg.ValorAcrecimo(), dlg.ValorDesconto(),
                p.Estoque()};
        return true;
    };
    TfmdMovimentacaoNFe::FichaReferencia = TFormClass::Of<TfchNFReferenciada>();
    // Estoque > Devolução: the returns of sold goods; NF de Retorno: the return of a remittance.
    Tela<TfrmDevolucao>(m, "Devolucao1");
    Modal(m, "NFdeRetorno1", [&m](QWidget *pai) { return std::make_unique<TfrmNotaRetorno>(m.ConexaoAtual(), pai); });
    // The note list's cancel and correction-letter dialogs of an emitted note.
    TlstMovimentacaoNFe::CancelarNota = [&m](QWidget *pai, qint64 id) {
        TfrmCancelaNFe d(pai, m.ConexaoAtual(), id);
        return d.exec() == QDialog::Accepted;
    };
    TlstMovimentacaoNFe::CartaCorrecao = [&m](QWidget *pai, qint64 id) {
        TfrmCartaCorrecao d(pai, m.ConexaoAtual(), id);
        d.exec();
    };
    // A points exchange's new movement: the note list of its direction, then the note editor on
    // that movement's row in edit (the list's own filter may have read the rows again).
    TfrmTrocaPontos::AbrirNotas = [](const QString &tipoMovimento, TDataSet &movimentacao) {
        const qint64 id = movimentacao.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
        TipoMovimentoAtual = tipoMovimento;
        MDI.CriaForm<TlstMovimentacaoNFe>();
        bool achou = false;
        if (movimentacao.State() != TDataSetState::dsBrowse &&
            movimentacao.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == id) {
            achou = true;
        }
        if (!achou) {
            if (!movimentacao.Active()) {
                movimentacao.Open();
            }
            for (movimentacao.First(); !movimentacao.Eof(); movimentacao.Next()) {
                if (movimentacao.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == id) {
                    achou = true;
                    break;
                }
            }
        }
        if (!achou) {
            return;
        }
        if (movimentacao.State() == TDataSetState::dsBrowse) {
            movimentacao.Edit();
        }
        TlstMovimentacaoNFe::EditorNota.Abrir();
    };

    // Estoque > Base NF
    Tela<TlstNaturezaOperacao>(m, "NaturezadeOperacao1");
    Tela<TlstAIDF>(m, "AIDFs1");
    // Estoque
    RegistrarDireitosTabelaPrecos();
    Tela<TlstTabelaPrecos>(m, "TabeladePrecos1");

    // Almoxarifado
    Tela<TlstSolicitacao>(m, "SolicitacaoUSOCONSUMO1");
    Tela<TfrmSocilitacaoAutorizacao>(m, "AutorizacaoSolicitacao1");

    // Caixa
    RegistrarTelasCaixa();
    Tela<TrptFechamentoCaixa>(m, "FechamentodoCaixa1");
    // The card payments of stand-alone machines reported to the fiscal payment validator.
    Modal(m, "TransmitirVFPe1", [&m](QWidget *pai) { return std::make_unique<TfrmEnviaVFPe>(m.ConexaoAtual(), pai); });
    // The validator window's payment dialog.
    RegistrarDialogoEnviarPagamento();

    // Financeiro: the jobs; the itemised lines open from the accounts list.
    RegistrarDireitosDescriminacao();
    Tela<TlstContas>(m, "ContasaReceber1");
    Tela<TlstContas>(m, "ContasaPagar1");
    for (const char *item : {"AReceber1", "Recebidas1", "APagar1", "Pagas1"}) {
        Tela<TrptContas>(m, item);
    }
    RegistrarDireitosCheques();
    Tela<TlstCheques>(m, "Cheques1");
    Tela<TrptCheques>(m, "Cheques2");
    Tela<TrptPosicaoCheques>(m, "PosicaodosCheques1");
    Tela<TrptDescriminacaoHonorarios>(m, "DescriminacaodeHonorarios1");
    Tela<TrptCobranca>(m, "AReceberCobranca1");
    Tela<TrptParcelasEmAberto>(m, "FinaldoContrato1");
    Tela<TfrmGerarComissao>(m, "GerarComissao1");
    RegistrarDireitosCompras();
    Tela<TlstCompras>(m, "PedidosdeCompras1");
    Tela<TrptCompras>(m, "ListadePedidosdeCompras1");
    Tela<TfrmRenegociacao>(m, "Renegociacao1");
    Modal(m, "GeracaodeHonorarios1", [](QWidget *pai) { return std::make_unique<TfrmGeracaoContasContrato>(pai); });
    Modal(m, "GerarMensalidade1", [](QWidget *pai) { return std::make_unique<TfrmGeracaoMensalidade>(pai); });
    // Financeiro: the bank return and the boletos of a competence month
    Tela<TfrmRetornoBancario>(m, "Baixaporretornobancario1");
    Modal(m, "BoletosCompetencia1",
          [&m](QWidget *pai) { return std::make_unique<TfrmBoletoCompetencia>(m.ConexaoAtual(), pai); });
    // Financeiro: the credit refund
    Modal(m, "DevolucaodeCredito1", [](QWidget *pai) { return std::make_unique<TfrmDevolucaoCredito>(pai); });
    // Financeiro > Base: the registers and bank accounts, the cash chart and the cost centres.
    RegistrarDireitosCaixas();
    RegistrarDireitosContasCaixa();
    RegistrarDireitosCentroCusto();
    Tela<TlstCaixas>(m, "Caixas1");
    Tela<TlstContasCaixa>(m, "PlanodeContasdoCaixa1");
    Tela<TlstCentroCusto>(m, "CentrodeCusto1");
    // Financeiro: the sessions of the operator's registers.
    Tela<TfrmControleCaixa>(m, "ControledoCaixa1");
    // Financeiro: the cash book.
    RegistrarDireitosLivroCaixa();
    Tela<TlstLivroCaixa>(m, "LivroCaixa1");
    // Financeiro: one payment for many receivables of a customer, from credit and money.
    Tela<TfrmCreditoDebito>(m, "MultiplosRecebimentos1");
    // Financeiro > Relatórios: the cash flow, the two cash reports and the monthly comparatives.
    Tela<TfrmFluxoCaixa>(m, "FluxodoCaixa1");
    Tela<TrptValorPorTipoPg>(m, "Valoresporformadepagamento1");
    Tela<TrptPlanoContasCaixa>(m, "PosicaodascontasdoCaixa1");
    Tela<TfrmComparativoContas>(m, "ComparativoentreContas1");
    Tela<TfrmComparativoRecebidoPago>(m, "ComparativoentreRecebidoePago1");
    // Financeiro: the income and management statements.
    Tela<TfrmDRE>(m, "DRE1");
    Tela<TfrmDRG>(m, "DRG1");

    // Vendas: the counter sale, on a sale object of its own.
    const auto criarVendaBalcao = [&m] {
        auto tela = std::make_unique<TfrmVendaBalcao>();
        tela->SetVenda(std::make_unique<TVenda>(&m.ConexaoAtual(), TModoVenda::VendaBalcao).release());
        const int comissao = CfgInt(m.ConexaoAtual(), Cfg::InfoGeral_TipoComissao);
        tela->TipoComissao = comissao >= 0 && comissao <= int(TTipoComissao::ParcelaUnica) ? TTipoComissao(comissao)
                                                                                           : TTipoComissao::Normal;
        return tela.release();
    };
    Tela<TfrmVendaBalcao>(m, "VendaBalcao1", criarVendaBalcao);
    // Recarga: the operators lead to the plans and the sale; the pending sales of a day.
    Tela<TfrmOperadoras>(m, "Venda1");
    Tela<TfrmListaPendentes>(m, "Pendentes1");
    // Its "Sangria": the register controller's withdrawal form, nothing to withdraw asked.
    TfrmVendaBalcao::AbrirSangria = [&m](QWidget *pai) {
        TfrmSangria form(m.ConexaoAtual(), pai);
        form.ValorTotal = Currency();
        form.fFechamentoCaixa = false;
        form.exec();
    };

    // Pet shop: the service tickets, paid at the counter-sale window and printed as sales.
    RegistrarDireitosRap();
    Tela<TlstRap>(m, "RAPs1");
    // The schedule's ticket: the ticket screen shows a copy of the booking's sale (what is typed in
    // an open one is dropped only when the operator says so).
    TfrmAgendaServ::AbrirRap = [](QWidget *, std::shared_ptr<DtoVendas::TVendasDto> venda) {
        if (auto *aberta = qobject_cast<TfmdRap *>(MDI.FindForm(QStringLiteral("TfmdRap")));
            aberta && !aberta->PodeDescartar(QStringLiteral("Agenda"))) {
            return;
        }
        MDI.CriaForm<TfmdRap>();
        auto *ficha = MDI.FormCriado<TfmdRap>();
        if (!ficha || !venda) {
            return; // the manager said why
        }
        TrazerParaFrente(ficha);
        ficha->Execute(venda.get());
        ficha->ConfigForTouch();
    };
    // The schedule's "Pagar": the tickets' hand-over, whose refusal is told here.
    TfrmAgendaServ::PagarVenda = [](qint64 idVenda) {
        const TReturnBoolean r = TfmdRap::PagarNoCaixa(idVenda);
        if (r.HasError || !r.Value) {
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, QStringLiteral("Agenda"), MsgFlags::Warning);
            }
            return false;
        }
        return true;
    };
    TfmdRap::AbrirNoCaixa = [&m, criarVendaBalcao](qint64 idVenda, std::function<void()> finalizada) {
        TReturnBoolean r;
        r.Clear();
        const QString classe = QString::fromLatin1(TfrmVendaBalcao::staticMetaObject.className());
        // A sale started in an open window would be dropped by loading the ticket over it.
        if (auto *aberta = qobject_cast<TfrmVendaBalcao *>(MDI.FindForm(classe))) {
            const TVendaDto *d = aberta->Venda() ? aberta->Venda()->GetDados() : nullptr;
            if (aberta->bVendaAberta || (d && (d->IdVenda > 0 || !d->Itens.IsEmpty()))) {
                r.Mensage = QStringLiteral("Existe uma venda em andamento na venda balcão. Finalize ou estacione "
                                           "essa venda antes de pagar o RAP.");
                return r;
            }
        }
        MDI.CriaForm(classe, [criarVendaBalcao] { return static_cast<QWidget *>(criarVendaBalcao()); });
        auto *tela = qobject_cast<TfrmVendaBalcao *>(MDI.FindForm(classe));
        if (!tela) {
            return r; // the manager said why
        }
        tela->SetVenda(std::make_unique<TVenda>(&m.ConexaoAtual(), TModoVenda::VendaBalcao).release());
        tela->AbrirVenda(idVenda, false, false);
        tela->TaxaServico = false;
        tela->TipoComissao = TTipoComissao::Item;
        tela->PercentTaxa = Currency();
        tela->ValorTaxa = Currency();
        tela->btnVendas->setEnabled(false);
        tela->BtnCancel->setEnabled(false);
        tela->BtnCacelaItem->setEnabled(false);
        tela->AutoFechar = true;
        // Only the ticket's own sale marks it: the window may go on to other sales.
        const QPointer<TfrmVendaBalcao> janela(tela);
        tela->MarcarRap = [janela, idVenda, finalizada] {
            const TVendaDto *d = janela && janela->Venda() ? janela->Venda()->GetDados() : nullptr;
            if (d && d->IdVenda == idVenda && finalizada) {
                finalizada();
            }
        };
        r.HasError = false;
        r.Value = true;
        return r;
    };
    TfmdRap::ImprimirVenda = [&m](QWidget *pai, qint64 idVenda, bool comprovante) {
        TVenda venda(&m.ConexaoAtual(), TModoVenda::Pedidos);
        if (!venda.SelectVenda(idVenda, false)) {
            return;
        }
        std::unique_ptr<TrptVenda> rpt = comprovante ? std::make_unique<TrptComprovanteEntrega>(pai, &m.ConexaoAtual())
                                                     : std::make_unique<TrptVenda>(pai, &m.ConexaoAtual());
        rpt->QRLabel11.Caption = QStringLiteral("Descrição dos Serviços");
        rpt->SetVenda(venda.GetDados());
        rpt->exec();
    };

    // Vendas: the sale plans; the sale-order screen's rights and its new customer, entered on the
    // person record.
    RegistrarDireitosPlanoVendas();
    Tela<TlstPlanoVendas>(m, "PlanodeVendas1");
    RegistrarDireitosVendas();
    RegistrarDireitosFinalizaVendaBalcao();
    TfmdVendas::AbrirFichaPessoa = [] {
        MDI.CriaForm<TfchPessoas>();
        if (auto *f = MDI.FormCriado<TfchPessoas>()) {
            f->fCadastroVenda = true;
        }
    };
    // "Venda Direta": the sale-order screen on a sale object of its own, looping sale after sale.
    Tela<TfmdVendas>(m, "VendaDireta1", [&m] {
        auto *tela = new TfmdVendas();
        tela->AssumirVenda(std::make_unique<TVenda>(&m.ConexaoAtual(), TModoVenda::Pedidos));
        return tela;
    });
    // The sale list ("Pedidos").
    RegistrarDireitosListaVendas();
    Tela<TlstVendas>(m, "Pedidos1");
    // Rota: the delivery control, which saves the sale again once a delivery ended, through the
    // sale-order screen with manual confirmation off (the screen finishes an open or reserved
    // order and leaves a finished or cancelled one as it is). Its caller's save, not the button:
    // the control has already lowered the sale's items, so the sale must follow them whatever
    // the operator's right on the sale screen's "Salvar".
    RegistrarDireitosRotas();
    Tela<TlstRotas>(m, "CadastrodeRotas1");
    RegistrarDireitosEntregas();
    Tela<TlstEntrega>(m, "Entregas1");
    // Prospecting: the list (its record from the edit button) and the report.
    RegistrarDireitosProspeccao();
    Tela<TlstProspeccao>(m, "Prospeccao1");
    Tela<TrptProspeccao>(m, "Prospeccao2");

    // The process maintenance screen in its two modes; the main window's pending-process
    // reminder opens it as its menu item does (refused while another process screen is open).
    RegistrarDireitosManutencaoProcessos();
    Tela<TfrmManutencaoProcessos>(m, "ManutencaodeProcessos1", [] { return new TfrmManutencaoProcessos(false); });
    Tela<TfrmManutencaoProcessos>(m, "ConferenciadeProcessos1", [] { return new TfrmManutencaoProcessos(true); });
    if (auto *principal = qobject_cast<TfrmPrincipal *>(m.Host())) {
        principal->AbrirManutencaoProcessos = [&m] {
            m.Executar(QString::fromLatin1(TMenuPrincipal::ItemManutencaoProcessos));
        };
    }
    // The base processes, the process list, the quick creation on a new process and the two
    // process reports (the menu refuses the process screens while one of them is open).
    RegistrarDireitosProcessos();
    Tela<TlstProcessosBase>(m, "ProcessosBase1");
    Tela<TlstCriaProcessos>(m, "Processos1");
    Tela<TfmdCriaProcessos>(m, "CriacaoRapidadeProcessos1", [] { return new TfmdCriaProcessos(true); });
    Tela<TrptProcessos>(m, "Processos2");
    Tela<TrptProcessosPorProprietario>(m, "ProcessosporProprietarios1");
    // Letters and the sale-contract template; bank of hours and pay slips.
    Tela<TlstMontaMalaDireta>(m, "MalaDireta1");
    Tela<TrptMalaDireta>(m, "MalaDireta2");
    Tela<TfrmTextoContrato>(m, "EditarContrato1");
    RegistrarDireitosBancoHoras();
    Tela<TlstBancoHoras>(m, "BancodeHoras1");
    Tela<TrptContraCheque>(m, "ContraCheque1");
    Tela<TfrmControle>(m, "Controledeentregas1");
    Tela<TrptComprovanteEntregaParcial>(m, "ImprimirRota1");
    // Asked before the delivery's step: the screen shows one sale at a time and holds what it
    // read, so a sale open there could not follow its delivery.
    TfrmControle::RecusaSalvarVenda = [](qint64 idVenda) {
        return MDI.FindForm<TfmdVendas>()
                   ? QStringLiteral("A ficha de vendas está aberta: feche-a para confirmar a entrega da venda %1.")
                         .arg(idVenda)
                   : QString();
    };
    TfrmControle::SalvarVenda = [&m](qint64 idVenda) {
        auto venda = std::make_unique<TVenda>(&m.ConexaoAtual(), TModoVenda::Pedidos);
        if (!venda->SelectVenda(idVenda, false)) {
            ShowMessageBox(QStringLiteral("A venda %1 não foi encontrada.").arg(idVenda), QStringLiteral("Controle de entregas"),
                           MsgFlags::Error);
            return false;
        }
        venda->CalcularPlanoVenda(false);
        MDI.CriaForm<TfmdVendas>();
        auto *tela = MDI.FormCriado<TfmdVendas>();
        if (!tela) {
            return false;
        }
        // The sale object lives as long as the screen that shows it.
        TVenda *v = venda.release();
        QObject::connect(tela, &QObject::destroyed, [v] { delete v; });
        tela->ConfirmacaoManual = false;
        tela->Execute(v, false);
        const QPointer<TfmdVendas> aberta(tela);
        if (tela->SalvarPeloChamador()) {
            return true;
        }
        // The delivery's unit is undone with the sale: the screen would show items that are no
        // longer stored.
        if (aberta) {
            aberta->Fechar();
        }
        return false;
    };
    // The accounts' printouts of a sale, opened by the sale-order screen and the sale list.
    DocumentosVenda::ImprimirCarneBloqueto = [&m](QWidget *pai, const QString &idVenda) {
        TrptCarneBloqueto carne(pai, &m.ConexaoAtual());
        carne.TipoOrigem = toVenda;
        carne.IdOrigem = idVenda;
        carne.Imprimir();
    };
    DocumentosVenda::MostrarCarneBoleto = [&m](QWidget *pai, const QString &idVenda) {
        TrptCarneBoleto boletos(m.ConexaoAtual(), pai);
        boletos.TipoOrigem = QStringLiteral("MOV");
        boletos.IdOrigem = idVenda;
        boletos.exec();
    };
    DocumentosVenda::MostrarNotaPromissoria = [](QWidget *pai, const TNota &nota, const TPessoaNota &emitente,
                                                 const TPessoaNota &credor) {
        TrptNotaPromissoria dlg(pai);
        dlg.Nota = nota;
        dlg.Emitente = emitente;
        dlg.Credor = credor;
        dlg.exec();
    };

    // Manutenção
    Tela<TfrmConfiguracoesLivres>(m, "ConfiguracoesLivres1",
                                  [&m] { return new TfrmConfiguracoesLivres(m.ConexaoAtual()); });
    // The system settings ask their password first: the shop's own, set by an administrator
    // (at the first login or on the users screen), else the day's support code. Before any login
    // they are the one screen of the menu, for the connection a login needs. After a few wrong
    // entries each further one waits longer, and every wrong entry is logged.
    m.RegistrarTela(
        QStringLiteral("Configuracoes1"), QString::fromLatin1(TfrmConfiguracoes::staticMetaObject.className()), [&m] {
            const QString caption = QStringLiteral("Acesso restrito");
            const auto registrar = [](const QString &texto) {
                if (TUserControl *uc = UserControlAtual()) {
                    uc->Log(texto, 1);
                }
                try {
                    WriteErrorLog(texto);
                } catch (const Exception &) {
                    // The database log above still has it.
                }
            };
            TTentativasSenhaSuporte tentativas;
            if (const int espera = tentativas.SegundosDeEspera(); espera > 0) {
                registrar(QStringLiteral("Configurações: tentativa recusada durante a espera de %1 s").arg(espera));
                ShowMessageBox(QStringLiteral("Muitas tentativas com a senha errada.\rAguarde %1 "
                                              "segundos para tentar de novo.")
                                   .arg(espera),
                               caption, MsgFlags::Error);
                return;
            }
            QString senha;
            if (!InputPasswordBox(QStringLiteral("Configurações"), QStringLiteral("Por favor digite a senha."),
                                  QString(), senha)) {
                return;
            }
            bool confere = false;
            try {
                confere = SenhaSuporteConfere(m.ConexaoAtual(), senha);
            } catch (const Exception &) {
                // No connection set yet: only the day's support code can open them.
                confere = !senha.isEmpty() && senha == GetDailySupportPassword();
            }
            if (!confere) {
                const int espera = tentativas.RegistrarErro();
                registrar(
                    QStringLiteral("Configurações: senha incorreta (%1ª tentativa errada)").arg(tentativas.Erros()));
                QString texto = QStringLiteral("Senha incorreta.");
                if (espera > 0) {
                    texto += QStringLiteral("\rAguarde %1 segundos para tentar de novo.").arg(espera);
                }
                ShowMessageBox(texto, caption, MsgFlags::Error);
                return;
            }
            tentativas.RegistrarAcerto();
            MDI.CriaForm<TfrmConfiguracoes>();
        });
    // The POS terminals list: from its menu item and from the SAT tab of the settings.
    Tela<TlstMaquinetaPOS>(m, "MaquinetasPOS1");
    TfrmConfiguracoes::AbrirCadastroMaquinetas = [] { MDI.CriaForm<TlstMaquinetaPOS>(); };
    // The check the counter makes at a first NFC-e, shown when the settings turn NFC-e on.
    TfrmConfiguracoes::PendenciasNFCe = [](TConexao &c) {
        return PrerequisitosNFCe::Mensagem(PrerequisitosNFCe::Pendencias(c, Empresa));
    };
    Modal(m, "Backup1", [&m](QWidget *pai) { return std::make_unique<TfrmBackup>(&m.ConexaoAtual(), pai); });
    Tela<TfrmRestore>(m, "Restore1", [&m] { return new TfrmRestore(&m.ConexaoAtual()); });
    Modal(m, "Sobre1", [](QWidget *pai) { return std::make_unique<TfrmSobre>(pai); });

    // Estoque: labels, the scales' load file and the price-check terminal file.
    Tela<TrptEtiqueta>(m, "Etiquetas1");
    Modal(m, "Geracaodearquivos1", [](QWidget *pai) { return std::make_unique<TfrmGerarArquivos>(pai); });
    m.GravarTerminalGertec = [](TConexao &c, const QString &pasta) {
        TReturnBoolean r;
        TTerminalGertec(c).Salvar(pasta, r);
        return r;
    };
}
