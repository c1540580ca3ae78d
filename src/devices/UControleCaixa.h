// The workstation's cash-register controller: one per process, over the shared connection.
// The start check creates it so that it exists before any screen; the cash-register
// sessions themselves are the controller's later work.
#pragma once

class TConexao;

class TControleCaixa
{
public:
    // The one instance, created over the connection on the first call; later calls return it
    // unchanged.
    static TControleCaixa *GetInstance(TConexao *conexao);
    // Frees the instance (the end of the run, and tests).
    static void DeleteInstance();
    static bool Exists();

    TConexao *Conexao() const { return FConexao; }

private:
    explicit TControleCaixa(TConexao *conexao) : FConexao(conexao) {}
    TConexao *FConexao;
};
