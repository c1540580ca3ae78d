// Mobile top-up through the outside top-up network: the requests and answers of its 14
// operations, the conversions of its message format, the answer envelope and its error form,
// and the client that posts one form body over verified HTTPS and reads one XML answer back.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TConexao;

// How a plan is sold. mrNenhum stands for a text that names none of the three.
enum class TModeloRecarga { mrOnline = 0, mrPIN = 1, mrAmbos = 2, mrNenhum = 3 };
enum class TRVStatusTransacao { Confirmada, Inexistente, Pendente, Estornada, Desfeita };
enum class TRVAcaoFinalizar { ConfirmarVenda, CancelarVenda };

// One element of an answer: its name, its own text and its child elements in order.
struct TNoRecarga
{
    QString Nome;
    QString Texto;
    QList<TNoRecarga> Filhos;

    // The first child of that name, or none.
    const TNoRecarga *Filho(const QString &nome) const;
    // The first child of that name; raises Exception naming it when missing.
    const TNoRecarga &Exigir(const QString &nome) const;
    // The child element at a position counted from 1, or none.
    const TNoRecarga *NaPosicao(int posicao) const;
};

// An answer document; without a root it is the empty document of an exchange that got no answer.
struct TDocumentoXML
{
    std::optional<TNoRecarga> Raiz;
    bool Vazio() const { return !Raiz.has_value(); }

    // Parses a well-formed document without network access, DTD or entity expansion (a
    // document that declares a DTD is refused). Raises Exception with the reason otherwise.
    static TDocumentoXML Ler(const QByteArray &xml);
};

// Where the network is reached, from the settings table (group "Regarga").
struct TEnderecoRecarga
{
    QString Url; // empty when no host is set
    QString ArquivoCA;
    int SegundosLimite = 30;

    static TEnderecoRecarga Ler(TConexao &conexao);
};

// ---- requests ----

// The top-up requests' base has the name the card-payment client's request record also has;
// the namespace keeps the two apart in one program.
namespace Recarga {
class TTransacao
{
public:
    virtual ~TTransacao() = default;
};
} // namespace Recarga

class TRVTransacao : public Recarga::TTransacao
{
public:
    // Reads the credentials, the version and the endpoint from the settings.
    explicit TRVTransacao(TConexao &Conector);

    int CodigoTransacao = 1;
    Currency Versao;
    QString LojaPrimaria;
    QString SenhaPrimaria;
    QString NomePrimario;
    TEnderecoRecarga Endereco;

    // The whole form body: the common pairs and the operation's own, every value percent-encoded.
    virtual QByteArray Corpo() const;

protected:
    // "codigo_transacao=..&loja_primaria=..&nome_primario=..&senha_primaria=..&versao=..",
    // joined by `juncao`.
    QByteArray ParesComuns(const QByteArray &juncao = QByteArrayLiteral("&")) const;
};

class TRVConsultaProdutos : public TRVTransacao
{
public:
    explicit TRVConsultaProdutos(TConexao &c);
};

class TRVConsultaStatus : public TRVTransacao
{
public:
    explicit TRVConsultaStatus(TConexao &c);
    int Compra = -1;
    qint64 CodOnline = -1;
    QByteArray Corpo() const override;
};

class TRVConsultaPendentes : public TRVTransacao
{
public:
    explicit TRVConsultaPendentes(TConexao &c);
    QDateTime Data;
    QByteArray Corpo() const override;
};

class TRVConsultaLimiteCredito : public TRVTransacao
{
public:
    explicit TRVConsultaLimiteCredito(TConexao &c);
};

class TRVRetorno;

class TRVVenda : public TRVTransacao
{
public:
    explicit TRVVenda(TConexao &c);

    QString Produto;
    bool BitBoleto = false;
    QString IdTerminal;
    int Compra = 0;
    QString UsuarioLocal;

    // The next purchase number of the store: taken from "Regarga"/"IdUltimaCompra" in one
    // statement that locks the row, committed at once, and set into Compra. Never given back.
    void CalcIdCompra();
    // Confirms or cancels the sale Compra at the network: a TRVResultadoTransacao, a
    // TRVRetornoErro, or none after "Erro: " and the reason was shown.
    std::unique_ptr<TRVRetorno> Finalizar(TRVAcaoFinalizar acao);
    QByteArray CorpoFinalizar(TRVAcaoFinalizar acao) const;

protected:
    TConexao &m_conexao;
};

class TRVVendaPIN : public TRVVenda
{
public:
    explicit TRVVendaPIN(TConexao &c);
    QString UFTerminal;
    QByteArray Corpo() const override;
};

class TRVVendaOnline : public TRVVenda
{
public:
    explicit TRVVendaOnline(TConexao &c);
    QString Fone;
    Currency Valor;
    QString DDD;
    QByteArray Corpo() const override;
};

class TRVConsultaBoleto : public TRVTransacao
{
public:
    explicit TRVConsultaBoleto(TConexao &c);
    int Boleto = 0;
    QByteArray Corpo() const override;
};

class TRVEmissaoBoletoAntecipado : public TRVTransacao
{
public:
    explicit TRVEmissaoBoletoAntecipado(TConexao &c);
    Currency Valor;
    QByteArray Corpo() const override;
};

class TRVConsultaTotaisPorDia : public TRVTransacao
{
public:
    explicit TRVConsultaTotaisPorDia(TConexao &c);
    QString IdTerminal;
    QDateTime Data;
    QByteArray Corpo() const override;
};

// Codes 15, 16 or 17, set by the caller.
class TRVConsultaVendas : public TRVTransacao
{
public:
    explicit TRVConsultaVendas(TConexao &c, int codigo = 15);
    QDateTime Data;
    QByteArray Corpo() const override;
};

// ---- items of the answers ----

class TRecargaProduto
{
public:
    virtual ~TRecargaProduto() = default;
};

class TRVProduto : public TRecargaProduto
{
public:
    QString Codigo;
    Currency ValorIncremento;
    QStringList DDDsProdutoOnline;
    TModeloRecarga ModeloRecarga = TModeloRecarga::mrNenhum;
    QStringList EstadosProdutoPIN;
    QDateTime UltimaAtualizacao;
    QString Nome;
    int Validade = 0;
    Currency PrecoCompra;
    Currency PrecoVenda;
    bool PrecoVariavel = false;
    Currency ValorMaximo;
    Currency ValorMinimo;
};

class TRecargaOperadora
{
public:
    virtual ~TRecargaOperadora() = default;
};

class TRVOperadora : public TRecargaOperadora
{
public:
    QString Codigo;
    QStringList Estados;
    QDateTime UltimaAtualizacao;
    std::vector<std::unique_ptr<TRVProduto>> Produtos;
    QString Nome;
};

class TRVTransacaoPendente : public Recarga::TTransacao
{
public:
    QString Fone;
    Currency Valor;
    QString DDD;
    Currency Face;
    int Compra = 0;
    QString Loja;
    qint64 CodOnline = 0;
    int NSU = 0;
    int Operadora = 0;
    QDateTime Data;
};

struct TAgencia
{
    QString Numero, Digito;
};
struct TContaCorrente
{
    QString Numero, Digito;
};

class TBoleto
{
public:
    virtual ~TBoleto() = default;
    Currency Valor;
    QString CodigoDeBarras, LinhaDigitavel, CodigoBanco;
    QDateTime Vencimento, Emissao;
    bool StatusImpressao = false;
    QString Carteira, Instrucoes2, Instrucoes1, NomeBanco;
    TContaCorrente ContaCorrente;
    TAgencia Agencia;
};

class TRVBoleto : public TBoleto
{
public:
    int CodigoRV = 0;
    QString NossoNumero;
};

struct TRVDetalheVenda
{
    QString Fone;
    Currency Valor;
    QString DDD;
    int Codigo = 0;
    int NSU = 0;
    QString Operadora;
    Currency Custo;
};

struct TRVResumoVendasOperadora
{
    Currency Face;
    QString Nome;
    Currency Custo;
};

struct TRVRelatorioVendasItemProduto
{
    Currency Face;
    QString Codigo;
    int Qtde = 0;
    QString Nome;
    Currency Custo;
};

struct TRVRelatorioVendasItemOperadora
{
    std::vector<std::unique_ptr<TRVRelatorioVendasItemProduto>> Produtos;
    QString Nome;
};

// ---- answers ----

class TRetorno
{
public:
    virtual ~TRetorno() = default;
};

class TRVRetorno : public TRetorno
{
public:
    explicit TRVRetorno(int codigo) : CodigoTransacao(codigo) {}
    int CodigoTransacao;
};

class TRVRetornoErro : public TRVRetorno
{
public:
    TRVRetornoErro() : TRVRetorno(0) {}
    int Codigo = 0;
    QString Mensagem;
    QString ErroOperadora;
};

class TRVRetornoProdutos : public TRVRetorno
{
public:
    TRVRetornoProdutos() : TRVRetorno(1) {}
    std::vector<std::unique_ptr<TRVOperadora>> Operadoras;
};

class TRVRetornoVenda : public TRVRetorno
{
public:
    using TRVRetorno::TRVRetorno;
    int Produto = 0;
    Currency Preco;
    Currency Face;
    int Codigo = 0;
    bool PossuiBoleto = false;
    QDateTime Vencimento;
    QDateTime DataRV;
    bool Pago = false;
    qint64 CodOnline = 0;
    QString Mensagem;
    bool Reenvio = false;
};

class TRVRetornoVendaPIN : public TRVRetornoVenda
{
public:
    TRVRetornoVendaPIN() : TRVRetornoVenda(3) {}
    QString Serie, Lote, PIN;
};

class TRVRetornoVendaOnline : public TRVRetornoVenda
{
public:
    TRVRetornoVendaOnline() : TRVRetornoVenda(5) {}
    QString Fone, DDD;
    int NSU = 0;
};

class TRVRetornoStatus : public TRVRetorno
{
public:
    TRVRetornoStatus() : TRVRetorno(6) {}
    int Codigo = 0;
    TRVStatusTransacao Status = TRVStatusTransacao::Confirmada;
    qint64 CodOnline = 0;
};

class TRVResultadoTransacao : public TRVRetorno
{
public:
    TRVResultadoTransacao() : TRVRetorno(7) {}
    TRVStatusTransacao Resultado = TRVStatusTransacao::Confirmada;
    qint64 CodigoRV = 0;
    int CodigoCliente = 0;
};

class TRVRetornoPendentes : public TRVRetorno
{
public:
    TRVRetornoPendentes() : TRVRetorno(8) {}
    std::vector<std::unique_ptr<TRVTransacaoPendente>> Pendentes;
};

class TRVRetornoLimiteCredito : public TRVRetorno
{
public:
    TRVRetornoLimiteCredito() : TRVRetorno(9) {}
    Currency LimiteDisponivel, Antecipado, LimiteCredito, ValorAberto;
};

class TRVRetornoListaBoletos : public TRVRetorno
{
public:
    TRVRetornoListaBoletos() : TRVRetorno(10) {}
    std::vector<std::unique_ptr<TRVBoleto>> Boletos;
};

class TRVRetornoConsultaBoleto : public TRVRetorno
{
public:
    TRVRetornoConsultaBoleto() : TRVRetorno(11) {}
    std::unique_ptr<TRVBoleto> Boleto = std::make_unique<TRVBoleto>();

protected:
    explicit TRVRetornoConsultaBoleto(int codigo) : TRVRetorno(codigo) {}
};

class TRVRetornoBoletoAntecipado : public TRVRetornoConsultaBoleto
{
public:
    TRVRetornoBoletoAntecipado() : TRVRetornoConsultaBoleto(12) {}
};

class TRVRetornoTotaisPorDia : public TRVRetorno
{
public:
    TRVRetornoTotaisPorDia() : TRVRetorno(13) {}
    Currency ValorVendas;
    int QtdeVendas = 0;
};

class TRVRetornoDetalheDeVendas : public TRVRetorno
{
public:
    TRVRetornoDetalheDeVendas() : TRVRetorno(15) {}
    std::vector<std::unique_ptr<TRVDetalheVenda>> DetalhesVendas;
    QDateTime Data;
};

class TRVRetornoResumoVendas : public TRVRetorno
{
public:
    TRVRetornoResumoVendas() : TRVRetorno(16) {}
    std::vector<std::unique_ptr<TRVResumoVendasOperadora>> Vendas;
    QDateTime Data;
};

class TRVRetornoRelatorioVendas : public TRVRetorno
{
public:
    TRVRetornoRelatorioVendas() : TRVRetorno(17) {}
    std::vector<std::unique_ptr<TRVRelatorioVendasItemOperadora>> Operadoras;
    QDateTime Data;
};

class TRVRetornoUltimasVendas : public TRVRetorno
{
public:
    TRVRetornoUltimasVendas() : TRVRetorno(18) {}
    QList<QDateTime> Datas;
};

// ---- the client ----

// Every operation takes its request and gives the regular answer, a TRVRetornoErro (code 0),
// or none after a failure whose message ("Erro: " + the reason) was already shown.
class IRegargaOnline
{
public:
    virtual ~IRegargaOnline() = default;
    virtual std::unique_ptr<TRetorno> ObterProdutos(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> VendaRecargaPIN(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> VendaRecargaOnline(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaStatus(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaPendentes(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaLimiteCredito(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaListaBoletos(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaBoleto(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> EmisaoBoletoAntecipado(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaTotaisPorDia(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaDetalheDeVendas(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaResumoDeVendas(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultaRelatorioVendas(Recarga::TTransacao &trans) = 0;
    virtual std::unique_ptr<TRetorno> ConsultarUltimasVendas(Recarga::TTransacao &trans) = 0;
};

class TRegargaOnline : public IRegargaOnline
{
};

class TRVRecargaOnline : public TRegargaOnline
{
public:
    std::unique_ptr<TRetorno> ObterProdutos(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> VendaRecargaPIN(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> VendaRecargaOnline(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaStatus(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaPendentes(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaLimiteCredito(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaListaBoletos(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaBoleto(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> EmisaoBoletoAntecipado(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaTotaisPorDia(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaDetalheDeVendas(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaResumoDeVendas(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultaRelatorioVendas(Recarga::TTransacao &trans) override;
    std::unique_ptr<TRetorno> ConsultarUltimasVendas(Recarga::TTransacao &trans) override;

    // False with `erro` set to a new error answer for an empty document (code 23) or an
    // envelope whose "codigoTransacao" is "0"; true otherwise. Raises Exception when the
    // envelope lacks "cellcard" or "codigoTransacao", or an error lacks "erro", "codigo" or
    // "mensagem".
    static bool ValidarXML(const TDocumentoXML &doc, std::unique_ptr<TRVRetornoErro> &erro);
    static std::unique_ptr<TRVRetornoErro> CreateErrorObjectFromXML(const TNoRecarga &cellcard);
};

// The shared conversions and the transport.
class RecargaUtil
{
public:
    static QString CurrencyToString(Currency number);
    // Raises EConvertError for a text that is no number.
    static Currency StringToCurrency(const QString &number);
    static QString TDateTimeToString(const QDateTime &data);
    // Raises EConvertError for a text that is no date.
    static QDateTime StringToTDateTime(const QString &data);
    static QString TModeloRecargaToString(TModeloRecarga Value);
    static TModeloRecarga StringToTModeloRecarga(const QString &Value);
    static QString PadLeft(const QString &str, int Tam, QChar PadChar);
    static QString PadRight(const QString &str, int Tam, QChar PadChar);
    // A value as it travels in a form body: UTF-8, everything but letters, digits and "-._~"
    // percent-encoded.
    static QByteArray Codificar(const QString &valor);
    // One POST of the form body to the endpoint, answer kept in memory. A host that does not
    // resolve gives the empty document (except for the bodies of code 1 and 10 to 18, which
    // fail); any other failure of the transfer, an answer that is not well-formed XML or an
    // empty one raises Exception with the reason (never with the body).
    static TDocumentoXML CurlPostAndGetXML(const TEnderecoRecarga &endereco, const QByteArray &params);
};
