// The postal-code lookup of the person record: the addresses a web service knows for a CEP,
// behind an interface so that other providers can be added. The client given here speaks the
// ViaCEP JSON layout (which carries the IBGE city code) over HTTPS only, with the certificate
// and the host verified, a time limit, and the service's address and account read from the
// settings table. What a service answers is not trusted: EnderecoDaFicha keeps only what
// names a known city.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TConexao;

// One address as a service gives it.
struct TEnderecoCEP
{
    QString CEP;
    QString Logradouro;
    QString Bairro;
    QString Municipio;
    QString UF;
    QString CodigoIBGE;
};

class IConsultaCEP
{
public:
    virtual ~IConsultaCEP() = default;
    // The addresses the service has for the postal code, in its order; empty when it knows
    // none. Raises core's Exception when the code is no CEP or the service cannot be asked.
    virtual QList<TEnderecoCEP> BuscarPorCEP(const QString &cep) = 0;
};

// The lookup's settings (group "CEP" of the settings table).
struct TConfigConsultaCEP
{
    QString URL;     // "{cep}" stands for the eight digits
    QString Usuario; // HTTP basic authentication when not empty
    QString Senha;
    int SegundosLimite = 10;

    static TConfigConsultaCEP Ler(TConexao &conexao);
};

class TConsultaViaCEP : public IConsultaCEP
{
public:
    explicit TConsultaViaCEP(TConfigConsultaCEP config);

    // Only the eight digits of the code reach the service. Raises
    // "TConsultaViaCEP.BuscarPorCEP: \r" + why: no CEP, an address that is not HTTPS or has no
    // "{cep}", a failed or refused transfer, a time limit passed, an answer that is no address.
    QList<TEnderecoCEP> BuscarPorCEP(const QString &cep) override;

    // The addresses of an answer: one object, or a list of objects; an object with "erro"
    // means the code is unknown. Raises core's Exception when the text is none of these.
    static QList<TEnderecoCEP> LerResposta(const QByteArray &json);

    // A file of CA certificates trusted instead of the system's (empty: the system's); tests
    // name the one of their own authority.
    static inline QString ArquivoCA;

private:
    TConfigConsultaCEP m_config;
};

// The client the person record uses: ViaCEP on the connection's settings.
std::unique_ptr<IConsultaCEP> CriarConsultaCEP(TConexao &conexao);

// The address a lookup gives the person record: of `enderecos`, the last one whose IBGE code
// is seven digits naming a row of `cidades` whose state is the one the service gave (a known
// state); city and state as `cidades` has them, street and district cut to the sizes given.
// None when no address qualifies.
std::optional<TEnderecoCEP> EnderecoDaFicha(const QList<TEnderecoCEP> &enderecos, TConexao &conexao,
                                            int tamanhoLogradouro, int tamanhoBairro);
