// A person as a sale or an import holds it: one row of `pessoas` with the name and state of
// its city and the name and delivery fee of its route. Setting a key above 0 reads that row;
// 0 or below empties the copy. It only reads, never writes.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

class TConexao;

class TPessoaDto
{
public:
    // Keeps the connection (not owned) and empties every field.
    explicit TPessoaDto(TConexao *conector);

    // Every text empty, every number 0 and every date the zero date; the connection stays.
    void Clear();
    // Sets the key without reading anything; the other fields stay as they are.
    void ForceId(int value);
    int Idpessoa() const { return fIdpessoa; }
    // Above 0 reads that person again (a key no row has leaves an empty copy with key 0);
    // 0 or below empties the copy without a query. A database error reaches the caller, and
    // what was read before it stays.
    void SetIdpessoa(int value);
    // Street, then ", " and each of number, district and city that is not empty.
    QString GetEndereco() const;

    TConexao *Conector() const { return fConector; }

    // A field by its column of `pessoas` (or "cidade", "uf", "taxaEntrega", "Nomerota" of the
    // joined tables), letter case ignored: a text, an int, a Currency or a QDate; an invalid
    // QVariant for a name that is no field. "idPessoa" is the key.
    QVariant Valor(const QString &coluna) const;
    // Sets a field by its column as Valor names it, converting the value to the field's kind
    // (dates to their day); false for a name that is no field. "idPessoa" sets the key as
    // ForceId does.
    bool SetValor(const QString &coluna, const QVariant &valor);

    QString Adicional;
    QString Bairro;
    QString Cel;
    QString Cep;
    QString Cidade; // cidades.cidade
    QString Codcidade;
    QString Codpais;
    Currency Comissaoservico;
    Currency Comissaovenda;
    QString Complemento;
    QDate Contratodata;
    QString Contratonumero;
    Currency Contratovalor;
    QString Coordenadas;
    QString Cpfcnpj;
    int Diavencimento = 0;
    QDate Dtadmissao;
    QDate Dtnascimento;
    QDate Dtsaida;
    QString Email;
    QString Estadocivil; // "So", "C", "Se", "D", "V"
    int Idclassificacao = 0;
    int Idcontador = 0;
    int Idfaixapreco = 0;
    int Idrota = 0;
    QString Im;
    Currency Limitecredito;
    QString Logradouro;
    QString Mensalista;
    QString Nomefantasia;
    QString Nomemae;
    QString Numero;
    QString Obs;
    int Ordem = 0;
    QString Placaveiculo;
    QString Profissao;
    Currency Prt;
    QString Razaosocial;
    QString Rgie;
    QString Rntc;
    Currency Salariofixo;
    QString Status; // "A", "I", "B", "D"
    QString Suframa;
    QString Tel;
    QString Tipo;            // "F" or "J"
    QString Tipomensalidade; // "M" or "A"
    QString Tpbeneficiario;
    QString Tpcliente;
    QString Tpcredenciada;
    QString Tpfinanceira;
    QString Tpfornecedor;
    QString Tpfuncionario;
    QString Tptransportador;
    QString Tpvendedor;
    QString Uf; // cidades.uf
    QString Ufveiculo;
    Currency Taxarota; // rotas.taxaEntrega
    QString Nomerota;  // rotas.nome
    int IdPlanoVenda = 0;
    int IdTabelaPreco = 0;

private:
    void Carregar(int id);

    TConexao *fConector;
    int fIdpessoa = 0;
};
