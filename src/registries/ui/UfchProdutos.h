// The product record screen: the current row of the shared product query with its general
// tab, the tax tabs of entry and exit, the sale-price build-up, the composition and kit rows,
// the product's price-table rows and extra barcodes, the picture, the internal barcode, the
// copy of a product and the checks that run before the base saves the row.
#pragma once

#include "core/Currency.h"
#include "registries/ui/UCatalogos.h"

#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TComboBoxEx2;
class TDBCheckBoxEx;
class TDBEditEx;
class TDBGridEx;
class TDBMemoEx;
class TDBRadioGroupEx;
class TDataSet;
class TDataSetModel;
class TlstAuxiliar;
class UfchProdutos_Editor;

// The product screens' controls in the rights catalogue, under the group "Produtos".
void RegistrarDireitosProdutos();

// Stores a picture chosen by the operator for a product or a product group (`grupo`) under the
// record's key. A record still being inserted has no key yet: `avisoNovo` tells so and nothing
// is stored. `escolher` stands in for the file dialog (tests); false when nothing was stored.
bool AdicionarFotoCadastro(QWidget *tela, TDataSet &q, const QString &id, bool grupo, const QString &avisoNovo,
                           const std::function<QString(QWidget *)> &escolher);

class TfchProdutos : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchProdutos();
    ~TfchProdutos() override;

    // How a search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The picture file the user chooses ("Carregar Imagem"); empty when none. A file dialog
    // unless replaced.
    static inline std::function<QString(QWidget *)> EscolherImagem;

    // The steps the handlers share.
    void CarregarProduto();
    // Copies the list choices into the row and runs the checks; a failure is shown.
    bool ValidarProduto();
    void AjustarPorTipoGrupo();
    bool CodigoBarrasDuplicado();
    void CalcularCustoComposicao();
    void CarregarImpostos();
    void ZerarAliquotasBloqueadas();

    // Handlers.
    void btnGrupoClick();
    void btnMarcaClick();
    void btnNcmClick();
    void btnCestClick();
    void btnANPClick();
    void btnCfopClick();
    void btnNatReceitaClick(bool pis);
    void btnGerarClick();
    void btnAdicionarFotoClick();
    void btnRemoverFotoClick();
    void btnDuplicarClick();
    void btnCalcularClick();
    void ValVendaExit();
    void CodBarrasExit();
    void btnAddComposicaoClick(bool kit);
    void btnEditComposicaoClick(bool kit);
    void btnDelComposicaoClick(bool kit);
    void btnAddBarrasClick();
    void btnEditBarrasClick();
    void btnDelBarrasClick();
    void btnGerarTabelasClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool Validar() override;
    void FormActivate() override;

private:
    void Montar();
    QWidget *MontarGeral();
    QWidget *MontarPreco(QWidget *pai);
    QWidget *MontarImpostos(bool entrada);
    QWidget *MontarGradeDetalhe(bool kit);
    QWidget *MontarPrecos();
    QWidget *MontarBarras();

    bool Editando() const;
    void Gravar(const QString &campo, const QVariant &valor);
    void GravarMoeda(const QString &campo, const Currency &valor);
    QString Codigo(const TComboBoxEx2 *cb) const;
    Currency Moeda(const char *campo) const;
    void RegraUnidade();
    void RegraProducao();
    void RegraIcms(bool entrada);
    void RegraIpi(bool entrada);
    void RegraPisCofins(bool entrada, bool pis);
    void CopiarImpostos();
    void Calcular(bool inverso);
    void MostrarImagem();
    void FiltrarListas();
    void EsvaziarListas();
    void Focar(QWidget *controle);
    // Runs a lookup; true with its row current when the user chose one.
    bool Buscar(TlstAuxiliar &busca);
    bool PostarProduto();
    // A sub-list's Editar or Apagar may act (the product query writable, the button enabled and
    // shown, a row to edit when asked); else the message, titled "Erro".
    bool PodeAlterar(const QPushButton *botao, TDataSet *lista, bool exigeLinha, const QString &mensagem);
    void AbrirComposicao(bool kit, bool novo);

    // Geral.
    QTabWidget *pcProdutos;
    QWidget *tsGeral, *tsImpEntrada, *tsImpSaida, *tsComposicao, *tsKit, *tsTabelaPrecos, *tsCodigoBarras;
    TDBRadioGroupEx *dbrgStatus;
    TDBEditEx *dbeNome, *dbeGrupo, *dbeMarca, *dbeNcm, *dbeCest, *dbeReferencia, *dbeLocalizacao, *dbeEstoqueMin,
        *dbeQtdeDiasVenc, *dbePesoLiquido, *dbePesoBruto, *dbeANP, *dbeCODIF, *dbeDtCadastro, *dbeDtAtualizacao;
    UfchProdutos_Editor *dbeValCompra, *dbeValVenda, *dbeCodBarras;
    QLabel *lblNcm, *lblCest, *lblANP, *lblCODIF;
    QPushButton *btnGrupo, *btnMarca, *btnNcm, *btnCest, *btnANP, *btnGerar, *btnAdicionarFoto, *btnRemoverFoto,
        *btnDuplicar;
    TComboBoxEx2 *cbUnidade, *cbIAT, *cbProducao, *cbTipoProduto;
    TDBCheckBoxEx *dbcbControleNumSerie, *dbcbCargaBalanca;
    TDBMemoEx *dbmDescricao;
    QLabel *imgProduto;

    // Price group.
    QGroupBox *gbPreco;
    UfchProdutos_Editor *dbeValCompraPreco, *dbeValVendaPreco;
    TDBEditEx *dbePDescontoComp, *dbePImpCompra, *dbePFrete, *dbePSeguro, *dbePOutrDesp, *dbePIPIEntPreco,
        *dbeValAquisicao, *dbePCusto, *dbePLucro, *dbePComissao, *dbePImpVenda;
    QLineEdit *edtDescontoVal, *edtImpCompraVal, *edtFreteVal, *edtSeguroVal, *edtOutrasDespVal, *edtIPIVal,
        *edtCustoVal, *edtLucroVal, *edtComissaoVal, *edtImpVendaVal, *edtLucroReal;
    QPushButton *btnCalcular;
    QCheckBox *cbObterImpCompra, *cbObterImpVenda;

    // Tax tabs.
    TComboBoxEx2 *cbOrigemEnt, *cbCstICMSEnt, *cbCstIPIEnt, *cbCstPISEnt, *cbCstCOFINSEnt, *cbNatContribuicaoEstPIS,
        *cbNatContribuicaoEstCOFINS;
    TDBEditEx *dbePRedICMSEnt, *dbePICMSEnt, *dbePRedICMSSTEnt, *dbePAgrICMSSTEnt, *dbePICMSSTEnt, *dbePIPIEnt,
        *dbePPISEnt, *dbePCOFINSEnt;
    QLabel *lblPICMSEnt;
    TComboBoxEx2 *cbOrigem, *cbCstICMS, *cbCstIPI, *cbCstPIS, *cbCstCOFINS, *cbNatCreditoEstPIS, *cbNatCreditoEstCOFINS;
    TDBEditEx *dbePRedICMS, *dbePICMS, *dbePRedICMSST, *dbePAgrICMSST, *dbePICMSST, *dbePSN, *dbeExIPI, *dbePIPI,
        *dbePPIS, *dbePCOFINS, *dbeIdNatReceitaPIS, *dbeNatReceitaPIS, *dbeIdNatReceitaCOFINS, *dbeNatReceitaCOFINS,
        *dbeCfop;
    QLabel *lblPICMS, *lblPSN;
    QPushButton *btnNatReceitaPIS, *btnNatReceitaCOFINS, *btnCfop;
    QGroupBox *gbNFCe;

    // Sub-lists.
    TDBGridEx *dbgComposicao, *dbgKit, *dbgPrecos, *dbgBarras;
    TDataSetModel *m_composicao, *m_kit, *m_precos, *m_barras;
    QLabel *lblCustoComposicao, *lblCustoKit;
    QPushButton *btnAddComposicao, *btnEditComposicao, *btnDelComposicao, *btnAddKit, *btnEditKit, *btnDelKit,
        *btnAddBarras, *btnEditBarras, *btnDelBarras, *btnGerarTabelas;

    TDataSetState m_estado = TDataSetState::dsInactive;
    bool m_mostrado = false;
    bool m_carregando = false;
};
