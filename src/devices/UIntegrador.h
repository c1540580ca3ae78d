// The file exchange with the MF-e integrator program: each request is an XML file written into
// the integrator's input folder under a temporary name and then renamed, so that the integrator
// never reads half a file; its reply is an XML file in the output folder that carries the
// request's identifier, read (and removed) when it appears, within a time limit.
//
// Request: <Integrador><Identificador><Valor>id</Valor></Identificador><Componente Nome="MF-e">
// <Metodo Nome="EnviarDadosVenda"><Parametros><Parametro><Nome>..</Nome><Valor>..</Valor>
// </Parametro>...</Parametros></Metodo></Componente></Integrador>, file "kelmora-<id>.xml".
// Reply: <Integrador><Identificador><Valor>id</Valor></Identificador><IntegradorResposta>
// <Codigo>AP</Codigo><Valor>..</Valor></IntegradorResposta><Resposta>..</Resposta></Integrador>,
// any "*.xml" file of the output folder; the equipment's reply fields are the text of
// Resposta/retorno separated by "|", the validator's reply the children of Resposta.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// One parameter of a request; a CDATA one is written as a CDATA section (XML documents).
struct TParametroIntegrador
{
    QString Nome;
    QString Valor;
    bool CData = false;
};

struct TRespostaIntegrador
{
    bool Recebida = false; // false: nothing came back within the time limit
    QString Identificador;
    QString Codigo;                  // IntegradorResposta/Codigo: "AP" when the integrator took the request
    QString Valor;                   // IntegradorResposta/Valor
    QString Retorno;                 // Resposta/retorno as received
    QStringList Campos;              // Retorno split at "|"; none when there is no retorno
    QMap<QString, QString> Resposta; // the children of Resposta by name, lower case
};

class TIntegrador
{
public:
    // The folders' files this exchange writes and removes begin with this.
    static QString PrefixoArquivo();

    QString PastaInput() const { return m_input; }
    QString PastaOutput() const { return m_output; }
    void SetPastaInput(const QString &pasta) { m_input = pasta; }
    void SetPastaOutput(const QString &pasta) { m_output = pasta; }
    // Milliseconds to wait for the reply.
    int TempoEspera = 30000;

    // Writes the request and waits for its reply. Raises core's Exception when a folder is not
    // set or does not exist or the request cannot be written; a reply that does not come in
    // time gives Recebida false (the request may still be carried out: it is not withdrawn).
    TRespostaIntegrador Enviar(const QString &aIdentificador, const QString &aComponente, const QString &aMetodo,
                               const QList<TParametroIntegrador> &aParametros);
    // The last reply received.
    const TRespostaIntegrador &GetUltimaResposta() const { return m_ultima; }

    // The request's text, as Enviar writes it.
    static QByteArray MontarRequisicao(const QString &aIdentificador, const QString &aComponente,
                                       const QString &aMetodo, const QList<TParametroIntegrador> &aParametros);
    // A reply's text read; Recebida false when it is no reply.
    static TRespostaIntegrador LerResposta(const QByteArray &aTexto);

private:
    QString m_input, m_output;
    TRespostaIntegrador m_ultima;
};
