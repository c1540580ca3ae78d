// The person record screen: one row of the shared person query (customers, suppliers,
// carriers, employees, accountants and financing companies alike), its role boxes and tabs,
// the postal-code lookup, the city and country lookups, the credit entries and totals, and the
// checks that run before the base saves the row.
#pragma once

#include "core/IFieldBinding.h"
#include "registries/ui/UCatalogos.h"
#include "registries/URegrasPessoas.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class IConsultaCEP;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TComboBoxEx2;
class TConexao;
class TDBDateEditEx;
class TDBEditEx;
class TDBGridEx;
class TDBCheckBoxEx;
class TDBMemoEx;
class TDBRadioGroupEx;
class TDataSetModel;
class TlstAuxiliar;
struct TEnderecoCEP;
class UfchPessoas_Editor;

// The person screens' controls in the rights catalogue, under the group "Pessoas".
void RegistrarDireitosPessoas();

class TfchPessoas : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchPessoas();
    ~TfchPessoas() override;

    // Opened from a sale for a new customer: a successful save closes without offering another.
    bool fCadastroVenda = false;
    // Whether the "Créditos" and "Funcionário" tabs may be shown (as the rights left them).
    bool Credt = true;
    bool Func = true;

    // How a search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The postal-code client: CriarConsultaCEP unless replaced.
    static inline std::function<std::unique_ptr<IConsultaCEP>(TConexao &)> CriarConsulta;

    // "Atualizar Endereço": looks the CEP up whatever is filled; a failure is shown.
    void Button1Click();
    // Leaving "CEP": looks it up only when no city is chosen yet; a failure is swallowed.
    void dbeCEPExit();
    void btnCidadeClick();
    void btnPaisClick();

    // The rules the screen runs at show and on clicks.
    void dbrgTipoChange();
    void AjustarAbas(bool clique);
    void dbrgMensalistaChange();
    void dbcbVendedorClick();
    void AtualizarSaldos();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool Validar() override;

private:
    void Montar();
    // A row appended after a save: the choices and rules again for it.
    void NovoRegistro();
    void CarregarCombos();
    void AbrirCreditos();
    void BuscarPorCEP();
    void PreencherEndereco(const QList<TEnderecoCEP> &enderecos);
    QWidget *ControleDe(TCampoPessoa campo) const;
    bool Editando() const;
    void Gravar(const QString &campo, const QVariant &valor);

    // Main fields.
    TDBCheckBoxEx *dbcbCliente, *dbcbFornecedor, *dbcbTransportador, *dbcbFuncionario, *dbcbCredenciada,
        *dbcbFinanceira;
    TComboBoxEx2 *cbStatus;
    TDBRadioGroupEx *dbrgTipo;
    UfchPessoas_Editor *dbeCpfCnpj, *dbeCEP, *dbeNumero;
    TDBEditEx *dbeRgIe, *dbeRazaoSocial, *dbeNomeFantasia, *dbeTel, *dbeCel, *dbePais, *dbeUF, *dbeCidade, *dbeBairro,
        *dbeLogradouro, *dbeComplemento, *dbeEmail;
    QPushButton *btnPais, *btnCidade, *Button1;
    TDBMemoEx *dbmObs;

    // Tabs.
    QTabWidget *pcPessoa;
    QWidget *tsCliente, *tsTransportador, *tsFuncionario, *tsCreditos;
    // Cliente.
    TDBEditEx *dbeSuframa, *dbeLimiteCredito, *dbeProfissao, *dbeNomeMae, *dbeContratoNumero, *dbeContratoValor,
        *dbePontosPorValorPago;
    TComboBoxEx2 *cbClassificacao, *cbContador, *cbEstadoCivil, *cbDiaVencimento, *cbFaixaPreco, *cbPlanoVenda;
    TDBDateEditEx *dbdtNascimento, *dbdtContrato;
    TDBRadioGroupEx *dbrgTipoMensalidade, *dbrgAdicional;
    QWidget *lcMensalista; // the six monthly-payer items
    QWidget *lcPontos;
    // Transportador.
    UfchPessoas_Editor *dbePlaca;
    TComboBoxEx2 *cbUFVeiculo;
    TDBEditEx *dbeRntc;
    // Funcionário.
    TDBCheckBoxEx *dbcbVendedor, *dbcbBanhador, *dbcbVeterinario, *dbcbAnalista;
    TDBDateEditEx *dbdtAdmissao, *dbdtNascimentoFunc, *dbdtSaida;
    TDBEditEx *dbeProfissaoFunc, *dbeSalarioFixo, *dbeComissaoVenda;
    QWidget *lcComissaoVenda;
    // Créditos.
    TDBGridEx *dbgCreditos;
    TDataSetModel *m_creditos;
    QLabel *lblCreditos, *lblDebitos, *lblSaldo;
    // The stored route, kept for the save.
    TComboBoxEx2 *cbRota;

    TFieldLink m_mensalista; // the monthly-payer rule follows the row's mensalista
    TDataSetState m_estado = TDataSetState::dsInactive;
    bool m_mostrado = false;
    bool m_buscando = false;
};
