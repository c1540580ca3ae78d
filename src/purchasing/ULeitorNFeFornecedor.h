// The reader of the NF-e files that suppliers send (an nfeProc or a bare NFe, layouts 2.00, 3.10
// and 4.00): it refuses hostile or broken files before anything of them is used, validates 3.10
// and 4.00 notes against the official schemas and 2.00 notes by its own required fields, and
// gives the fields goods receipt works with, amounts and quantities read from their decimal text.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// Files larger than this are refused before they are read.
constexpr qint64 TamanhoMaximoNFeFornecedor = 20 * 1024 * 1024;

struct TNFeFornecedorReferencia
{
    QString refNFe;
    // refNF (a paper note)
    QString cUF, AAMM, CNPJ, mod, serie, nNF;
    // refECF (a coupon)
    QString modECF, nECF, nCOO;
};

struct TNFeFornecedorItem
{
    int nItem = 0;
    QString cProd, cEAN, xProd, NCM, CFOP, uCom, uTrib, infAdProd;
    Currency qCom, vProd, vFrete, vSeg, vDesc, vOutro;
    // ICMS (whichever group of the CST or CSOSN the note carries)
    QString orig, CST, CSOSN;
    Currency pRedBC, vBC, pICMS, vICMS, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    Currency vBCFCP, pFCP, vFCP, vBCFCPST, pFCPST, vFCPST, vBCFCPSTRet, pFCPSTRet, vFCPSTRet;
    QString cstPIS, cstCOFINS, cstIPI;
    Currency bcPIS, pPIS, vPIS, bcCOFINS, pCOFINS, vCOFINS, bcIPI, pIPI, vIPI;
};

struct TNFeFornecedorVolume
{
    QString qVol, esp, marca, nVol;
    Currency pesoL, pesoB;
};

struct TNFeFornecedorDuplicata
{
    QString nDup;
    QDate dVenc;
    Currency vDup;
};

struct TNFeFornecedorEndereco
{
    QString xLgr, nro, xCpl, xBairro, cMun, xMun, UF, CEP, fone;
};

struct TNFeFornecedor
{
    QString Versao; // "2.00", "3.10" or "4.00"
    QString Chave;  // the 44 characters of infNFe's Id after "NFe"

    // ide
    QString natOp;
    int serie = 0;
    int nNF = 0;
    int tpNF = 0;
    int finNFe = 1;
    // dhEmi, or dEmi at midnight in the older layout
    QDateTime DataHoraEmissao;
    // dhSaiEnt, or dSaiEnt with hSaiEnt; invalid when the note has none
    QDateTime DataHoraSaidaEntrada;
    // hSaiEnt alone (older layout); invalid when absent
    QTime HoraSaidaEntrada;
    QList<TNFeFornecedorReferencia> Referencias;

    // emit: its CNPJ, or CPF for a person, in upper case as given (a CNPJ may hold letters)
    QString CnpjEmitente;
    QString xNomeEmitente, IEEmitente, IMEmitente;
    TNFeFornecedorEndereco EnderecoEmitente;
    QString CnpjDestinatario; // dest CNPJ or CPF

    QList<TNFeFornecedorItem> Itens;

    // total/ICMSTot
    Currency vBC, vICMS, vBCST, vST, vFCP, vFCPST, vFCPSTRet, vProd, vFrete, vSeg, vDesc, vIPI, vPIS, vCOFINS,
        vOutro, vNF;

    int modFrete = 9;
    std::optional<TNFeFornecedorVolume> Volume; // the first transp/vol
    QList<TNFeFornecedorDuplicata> Duplicatas;
    QString infAdFisco, infCpl;

    QDate DataEmissao() const { return DataHoraEmissao.date(); }
    // The date and time of exit or entry when the note has one, else of emission.
    QDateTime DataHoraMovimentacao() const
    {
        return DataHoraSaidaEntrada.isValid() ? DataHoraSaidaEntrada : DataHoraEmissao;
    }
};

// Reads a supplier's note from bytes or from a file; `pastaSchemas` is the folder of the
// official schemas. nullopt with the reason in `erro` when the file is refused.
std::optional<TNFeFornecedor> LerNFeFornecedor(const QByteArray &xml, const QString &pastaSchemas,
                                               QString *erro = nullptr);
std::optional<TNFeFornecedor> LerArquivoNFeFornecedor(const QString &arquivo, const QString &pastaSchemas,
                                                      QString *erro = nullptr);
